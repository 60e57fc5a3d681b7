// Suggestions from earlier translations with a reference of a million entries beside a table
// of a million, half of them translated, against find-next with no hit over the table: the
// suggestions for one entry should take no longer. Also the building of the index, once per
// reference.
#include <benchmark/benchmark.h>

#include <cctype>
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

// Every other entry translated: its Value in capitals, which differs from its source.
StringTable HalfTranslated(const StringTable& sources) {
    StringTable table;
    table.Reserve(static_cast<std::size_t>(sources.GetItemCount()));
    for (int row = 0; row < sources.GetItemCount(); ++row) {
        std::string value(sources.PeekItemText(row, StringTable::kValueColumn));
        if (row % 2 == 0)
            for (char& c : value) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        table.AppendRow(sources.PeekItemText(row, StringTable::kIdColumn), value);
    }
    return table;
}

struct Material {
    Material()
        : table(HalfTranslated(murvo::bench::MakeGameTable(kEntries))),
          reference(murvo::bench::MakeGameTable(kEntries), "MurvoEnglish.bin") {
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
    for (auto _ : state) {
        auto index = std::make_unique<SuggestionIndex>(sources);
        benchmark::DoNotOptimize(index.get());
        state.PauseTiming();
        index.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildSuggestionIndex)->Unit(benchmark::kMillisecond)->Iterations(1);

// The suggestions for one entry, as Advanced Edit asks for them: each iteration the next of
// 1,000 entries spread over the table, so that the time is that of an entry like any other.
void BM_SuggestionsForOneEntry(benchmark::State& state) {
    const Material& material = Loaded();
    const SuggestionIndex& index = Index();
    std::vector<int> rows;
    for (int i = 0; i < 1000; ++i) rows.push_back(static_cast<int>((static_cast<std::int64_t>(i) * 7919 * 131) % kEntries));
    std::size_t next = 0;
    std::size_t suggested = 0;
    std::size_t asked = 0;
    for (auto _ : state) {
        const int row = rows[next++ % rows.size()];
        const int referenceRow = material.reference.ReferenceRowOf(row);
        const auto suggestions = murvo::exchange::SuggestionsFor(index, material.reference, material.table,
                                                                 material.reference.ValueOf(referenceRow), row);
        suggested += suggestions.size();
        ++asked;
    }
    state.counters["suggestions"] = static_cast<double>(suggested) / static_cast<double>(asked);
}
BENCHMARK(BM_SuggestionsForOneEntry)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
