// SPDX-License-Identifier: GPL-3.0-or-later
// Suggestions from earlier translations with a reference of a million entries beside a table
// of a million, every entry translated, against find-next with no hit over the table: the
// suggestions for one entry should take no longer. Also the building of the index, once per
// reference, and its size against the bytes of the reference's Values. With --dialogue the
// Values are of 20 to 60 words instead of 3 to 9.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Baselines.h"
#include "GameTableGenerator.h"
#include "ReferenceTable.h"
#include "Search.h"
#include "StringTable.h"
#include "Suggestions.h"

namespace {

using murvo::StringTable;
using murvo::exchange::ReferenceTable;
using murvo::exchange::SuggestionIndex;

constexpr std::uint32_t kEntries = 1000000;
murvo::bench::ValueWords gWords = murvo::bench::kShortValues;

// The table and its source-language table as the reference benchmarks make them.
struct Material {
    Material()
        : table(murvo::bench::MakeGameTable(kEntries, gWords)),
          reference(murvo::bench::MakeReferenceTable(table), "MurvoEnglish.bin") {
        reference.PairWith(table);
    }
    StringTable table;
    ReferenceTable reference;
    std::unique_ptr<SuggestionIndex> index;
};

Material& Loaded() {
    static Material material;
    return material;
}

const SuggestionIndex& Index() {
    Material& material = Loaded();
    if (!material.index) material.index = std::make_unique<SuggestionIndex>(material.reference.Table());
    return *material.index;
}

// The baseline: find-next as the editor runs it, over every Value of the table, without a hit.
void BM_FindNextNoHitInTable(benchmark::State& state) {
    const StringTable& table = Loaded().table;
    const std::int64_t count = table.GetItemCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(murvo::FindRow(table, StringTable::kValueColumn, murvo::bench::kMissingText, -1,
                                                murvo::SearchDirection::kDown, count));
}
BENCHMARK(BM_FindNextNoHitInTable)->Unit(benchmark::kMillisecond);

// The index of the reference's million Values, built once per reference.
void BM_BuildSuggestionIndex(benchmark::State& state) {
    const StringTable& sources = Loaded().reference.Table();
    std::size_t indexBytes = 0;
    for (auto _ : state) {
        auto index = std::make_unique<SuggestionIndex>(sources);
        benchmark::DoNotOptimize(index.get());
        state.PauseTiming();
        indexBytes = index->MemoryBytes();
        index.reset();
        state.ResumeTiming();
    }
    std::size_t textBytes = 0;
    for (int row = 0; row < sources.GetItemCount(); ++row)
        textBytes += sources.PeekItemText(row, StringTable::kValueColumn).size();
    state.counters["index_bytes"] = static_cast<double>(indexBytes);
    state.counters["text_bytes"] = static_cast<double>(textBytes);
}
BENCHMARK(BM_BuildSuggestionIndex)->Unit(benchmark::kMillisecond)->Iterations(1);

// The suggestions for one entry, as Advanced Edit asks for them: each iteration asks for those
// of the same 200 entries spread over the table and counts the time per entry, so that it is
// that of an entry like any other.
void BM_SuggestionsForOneEntry(benchmark::State& state) {
    const Material& material = Loaded();
    const SuggestionIndex& index = Index();
    constexpr int kAsked = 200;
    std::size_t suggested = 0;
    for (auto _ : state) {
        suggested = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kAsked; ++i) {
            const int row = static_cast<int>((static_cast<std::int64_t>(i) * 1037339) % kEntries);
            const int referenceRow = material.reference.ReferenceRowOf(row);
            suggested += murvo::exchange::SuggestionsFor(index, material.reference, material.table,
                                                         material.reference.ValueOf(referenceRow), row)
                             .size();
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count() / kAsked);
    }
    state.counters["suggestions"] = static_cast<double>(suggested) / kAsked;
}
BENCHMARK(BM_SuggestionsForOneEntry)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dialogue") != 0) continue;
        gWords = murvo::bench::kDialogueValues;
        for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        break;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
