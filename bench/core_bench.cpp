// SPDX-License-Identifier: GPL-3.0-or-later
// The core operations on a table of a million entries, one benchmark each, with the plain
// baselines the editor's figures are compared with.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "Baselines.h"
#include "GameTableFile.h"
#include "GameTableGenerator.h"
#include "LinePairFile.h"
#include "LinePairLoader.h"
#include "Markup.h"
#include "Search.h"
#include "StringTable.h"
#include "TableProblems.h"

namespace {

using murvo::StringTable;

constexpr std::uint32_t kEntries = 1000000;
constexpr std::size_t kLongValueSize = 1 << 20;
using murvo::bench::kMissingText;

// An output stream that takes every byte and keeps none.
class DiscardBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// An input stream over bytes in memory, without a copy of them.
class ViewBuffer : public std::streambuf {
public:
    explicit ViewBuffer(const std::string& bytes) {
        char* begin = const_cast<char*>(bytes.data());
        setg(begin, begin, begin + bytes.size());
    }
};

const std::string& GameFile() {
    static const std::string bytes = murvo::bench::MakeGameTableBytes(kEntries);
    return bytes;
}

// The game file in memory, through the converter's stream road.
murvo::Status ConvertGameFile(std::ostream& out) {
    ViewBuffer view(GameFile());
    std::istream in(&view);
    murvo::GameFileConverter converter;
    if (murvo::Status opened = converter.Open(in, GameFile().size(), "bench.bin"); !opened.ok()) return opened;
    return converter.WriteLinePairs(out, "bench.txt");
}

std::string LinePairText() {
    std::ostringstream text;
    if (!ConvertGameFile(text).ok()) std::abort();
    return std::move(text).str();
}

// As the editor's loader fills a table: room for the rows and for texts as long as the text.
void LoadInto(StringTable& table, murvo::LinePairReader& reader, std::size_t textBytes) {
    const std::uint32_t n = reader.EntryCount();
    table.BeginBatch();
    table.Reserve(n, textBytes);
    for (std::uint32_t i = 0; i < n; ++i) table.AppendRow(reader.NextId());
    for (std::uint32_t i = 0; i < n; ++i)
        table.SetItemText(static_cast<int>(i), StringTable::kValueColumn, reader.NextValue());
    table.EndBatch();
}

const StringTable& LoadedTable() {
    static const StringTable table = [] {
        StringTable loaded;
        std::string text = LinePairText();
        const std::size_t size = text.size();
        murvo::LinePairReader reader(std::move(text));
        LoadInto(loaded, reader, size);
        return loaded;
    }();
    return table;
}

std::vector<murvo::Entry> Entries() {
    std::vector<murvo::Entry> entries;
    const StringTable& table = LoadedTable();
    entries.reserve(static_cast<std::size_t>(table.GetItemCount()));
    for (int row = 0; row < table.GetItemCount(); ++row) entries.push_back(*table.Row(row));
    return entries;
}

void SetBytes(benchmark::State& state, std::size_t bytesPerIteration) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytesPerIteration));
}

void BM_ReadGameTable(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ViewBuffer view(GameFile());
        std::istream in(&view);
        auto table = std::make_unique<StringTable>();
        state.ResumeTiming();
        murvo::GameFileConverter converter;
        murvo::Status read = converter.Open(in, GameFile().size(), "bench.bin");
        if (read.ok()) read = converter.ReadEntries(*table);
        benchmark::DoNotOptimize(read.ok());
        state.PauseTiming();  // Freeing the rows is not part of the read.
        table.reset();
        state.ResumeTiming();
    }
    SetBytes(state, GameFile().size());
}
BENCHMARK(BM_ReadGameTable)->Unit(benchmark::kMillisecond);

void BM_GameTableToLinePairs(benchmark::State& state) {
    DiscardBuffer discard;
    std::ostream out(&discard);
    for (auto _ : state) benchmark::DoNotOptimize(ConvertGameFile(out).ok());
    SetBytes(state, GameFile().size());
}
BENCHMARK(BM_GameTableToLinePairs)->Unit(benchmark::kMillisecond);

void BM_LoadLinePairsIntoTable(benchmark::State& state) {
    const std::string text = LinePairText();
    for (auto _ : state) {
        state.PauseTiming();
        auto reader = std::make_unique<murvo::LinePairReader>(text);
        auto table = std::make_unique<StringTable>();
        state.ResumeTiming();
        LoadInto(*table, *reader, text.size());
        benchmark::DoNotOptimize(table->GetItemCount());
        state.PauseTiming();  // Freeing the rows is not part of the load.
        table.reset();
        reader.reset();
        state.ResumeTiming();
    }
    SetBytes(state, text.size());
}
BENCHMARK(BM_LoadLinePairsIntoTable)->Unit(benchmark::kMillisecond);

// The check that follows every load, over a table without problems.
void BM_FindTableProblems(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(
            murvo::FindTableProblems(LoadedTable(), kEntries, murvo::FileFormat::kText, false, "bench.txt").total);
}
BENCHMARK(BM_FindTableProblems)->Unit(benchmark::kMillisecond);

void BM_WriteLinePairs(benchmark::State& state) {
    DiscardBuffer discard;
    std::ostream out(&discard);
    for (auto _ : state) benchmark::DoNotOptimize(murvo::WriteLinePairs(out, LoadedTable(), kEntries, "-").ok());
}
BENCHMARK(BM_WriteLinePairs)->Unit(benchmark::kMillisecond);

void BM_FindNextNoHit(benchmark::State& state) {
    const StringTable& table = LoadedTable();
    for (auto _ : state) {
        int hit = -1;
        for (int row = 0; row < table.GetItemCount() && hit < 0; ++row)
            if (murvo::ContainsNoCase(kMissingText, table.PeekItemText(row, StringTable::kValueColumn))) hit = row;
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_FindNextNoHit)->Unit(benchmark::kMillisecond);

// Find-next as the editor runs it: FindRow over every Value, without a hit, from the first
// row down or from the last up.
void BM_FindRowNoHit(benchmark::State& state, std::string_view search, murvo::SearchDirection direction) {
    const StringTable& table = LoadedTable();
    const int count = table.GetItemCount();
    const int current = direction == murvo::SearchDirection::kDown ? -1 : count;
    for (auto _ : state)
        benchmark::DoNotOptimize(murvo::FindRow(table, StringTable::kValueColumn, search, current, direction, count));
    SetBytes(state, murvo::bench::JoinValues(table).size());
}
BENCHMARK_CAPTURE(BM_FindRowNoHit, Down, kMissingText, murvo::SearchDirection::kDown)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindRowNoHit, Up, kMissingText, murvo::SearchDirection::kUp)->Unit(benchmark::kMillisecond);
// A search text of common letters only, whose rarest bytes are common too.
BENCHMARK_CAPTURE(BM_FindRowNoHit, Letters, "the rivers", murvo::SearchDirection::kDown)->Unit(benchmark::kMillisecond);

// The scan alone, over the Values in one buffer, with no rows to walk.
void BM_ContainsNoCaseOneBuffer(benchmark::State& state) {
    const std::string values = murvo::bench::JoinValues(LoadedTable());
    for (auto _ : state) benchmark::DoNotOptimize(murvo::ContainsNoCase(kMissingText, values));
    SetBytes(state, values.size());
}
BENCHMARK(BM_ContainsNoCaseOneBuffer)->Unit(benchmark::kMillisecond);

// The walk alone: every Value's place, read row by row.
void BM_PeekEveryValue(benchmark::State& state) {
    const StringTable& table = LoadedTable();
    for (auto _ : state) {
        std::size_t sum = 0;
        for (int row = 0; row < table.GetItemCount(); ++row)
            sum += table.PeekItemText(row, StringTable::kValueColumn).size();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PeekEveryValue)->Unit(benchmark::kMillisecond);

// The floor of any scan: memchr for a byte that no Value holds, over the same Values in one
// buffer.
void BM_MemchrValues(benchmark::State& state) {
    const std::string values = murvo::bench::JoinValues(LoadedTable());
    for (auto _ : state) benchmark::DoNotOptimize(std::memchr(values.data(), '\x01', values.size()));
    SetBytes(state, values.size());
}
BENCHMARK(BM_MemchrValues)->Unit(benchmark::kMillisecond);

// The baseline of find-next: the same Values in one buffer.
void BM_RawFoldScan(benchmark::State& state) {
    const std::string values = murvo::bench::JoinValues(LoadedTable());
    for (auto _ : state) benchmark::DoNotOptimize(murvo::bench::RawFoldScan(values, kMissingText));
    SetBytes(state, values.size());
}
BENCHMARK(BM_RawFoldScan)->Unit(benchmark::kMillisecond);

void BM_DeleteHalfChecked(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto table = std::make_unique<StringTable>(LoadedTable());
        for (int row = 0; row < table->GetItemCount(); row += 2) table->SetCheck(row, true);
        state.ResumeTiming();
        benchmark::DoNotOptimize(table->DeleteCheckedItems(kEntries));
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteHalfChecked)->Unit(benchmark::kMillisecond);

// The baseline of deleting: one copy of the rows.
void BM_CopyTable(benchmark::State& state) {
    const std::vector<murvo::Entry> entries = Entries();
    for (auto _ : state) {
        std::vector<murvo::Entry> copy = entries;
        benchmark::DoNotOptimize(copy.data());
        state.PauseTiming();
        copy = {};
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CopyTable)->Unit(benchmark::kMillisecond);

// The bytes the program holds from the allocator now.
std::size_t AllocatedBytes() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The memory a table loaded from a line-pair file holds per entry beyond its texts, for
// entries of empty texts (argument 1) or the generated ones (argument 0): the figure that
// decides how many entries fit in memory. The room reserved for the texts, as many bytes as
// the file has, is counted whether used or not; the file is read in blocks, and its bytes are
// not counted.
void BM_TableMemoryPerEntry(benchmark::State& state) {
    const bool empty = state.range(0) == 1;
    const std::uint32_t entries = empty ? 10 * kEntries : kEntries;
    const std::string file = "core_bench_memory.txt";
    {
        std::string text;
        if (empty) {
            text.reserve(std::size_t{4} * entries);
            for (std::uint32_t i = 0; i < 2 * entries; ++i) text += "\r\n";
        } else {
            text = LinePairText();
        }
        std::ofstream(file, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    double perEntry = 0;
    for (auto _ : state) {
        const std::size_t before = AllocatedBytes();
        auto table = std::make_unique<StringTable>();
        murvo::LinePairLoader loader;
        if (!loader.CountFile(file, file).ok() || !loader.Fill(*table).ok()) std::abort();
        state.PauseTiming();
        std::size_t texts = 0;
        for (int row = 0; row < table->GetItemCount(); ++row)
            texts += table->PeekItemText(row, 0).size() + table->PeekItemText(row, 1).size();
        perEntry = (static_cast<double>(AllocatedBytes()) - static_cast<double>(before) - static_cast<double>(texts)) /
                   entries;
        table.reset();
        state.ResumeTiming();
    }
    std::remove(file.c_str());
    state.counters["bytes_per_entry"] = perEntry;
}
BENCHMARK(BM_TableMemoryPerEntry)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CodesToTags(benchmark::State& state) {
    const std::string value = murvo::bench::MakeLongValue(kLongValueSize);
    for (auto _ : state) benchmark::DoNotOptimize(murvo::CodesToTags(value));
    SetBytes(state, value.size());
}
BENCHMARK(BM_CodesToTags)->Unit(benchmark::kMillisecond);

void BM_CodesToTagsObserved(benchmark::State& state) {
    const std::string value = murvo::bench::MakeLongValue(kLongValueSize);
    std::size_t last = 0;
    for (auto _ : state) benchmark::DoNotOptimize(murvo::CodesToTags(value, [&](std::size_t index) { last = index; }));
    benchmark::DoNotOptimize(last);
    SetBytes(state, value.size());
}
BENCHMARK(BM_CodesToTagsObserved)->Unit(benchmark::kMillisecond);

void BM_TagsToCodes(benchmark::State& state) {
    const std::string tagged = murvo::CodesToTags(murvo::bench::MakeLongValue(kLongValueSize));
    for (auto _ : state) benchmark::DoNotOptimize(murvo::TagsToCodes(tagged));
    SetBytes(state, tagged.size());
}
BENCHMARK(BM_TagsToCodes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The material is made before the first benchmark, so that none of them times it.
    GameFile();
    LoadedTable();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
