// SPDX-License-Identifier: GPL-3.0-or-later
// Replace All and find over a table of a million entries, with one copy of the table as the
// baseline: Replace All hitting every Value should take at most three copies' time.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Baselines.h"
#include "GameTableGenerator.h"
#include "Replace.h"
#include "StringTable.h"

namespace {

using murvo::StringTable;

constexpr std::uint32_t kEntries = 1000000;

const StringTable& LoadedTable() { return murvo::bench::MillionEntryTable(); }

// The baseline: one copy of the table, its rows freed outside the timing.
void BM_CopyTable(benchmark::State& state) {
    const StringTable& table = LoadedTable();
    for (auto _ : state) {
        auto copy = std::make_unique<StringTable>(table);
        benchmark::DoNotOptimize(copy.get());
        state.PauseTiming();
        copy.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CopyTable)->Unit(benchmark::kMillisecond);

// Every Value of the generated tables holds at least two words, so a space hits every one.
void ReplaceAllInEveryValue(benchmark::State& state, bool withTags) {
    const murvo::Replacer replacer(" ", "_", {murvo::ReplaceScope::kValues, false, false, withTags});
    std::size_t changed = 0;
    std::size_t kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto table = std::make_unique<StringTable>(LoadedTable());
        state.ResumeTiming();
        murvo::ReplaceAllOutcome outcome = replacer.ReplaceAll(*table);
        benchmark::DoNotOptimize(outcome.replacements);
        state.PauseTiming();
        changed = outcome.entriesChanged;
        kept = outcome.changes.MemoryBytes();
        outcome = {};
        table.reset();
        state.ResumeTiming();
    }
    if (changed != kEntries) state.SkipWithError("not every Value was hit");
    state.counters["entries"] = static_cast<double>(changed);
    // What an undo step of the replacement holds.
    state.counters["kept_bytes"] = static_cast<double>(kept);
}

void BM_ReplaceAllEveryValue(benchmark::State& state) { ReplaceAllInEveryValue(state, false); }
BENCHMARK(BM_ReplaceAllEveryValue)->Unit(benchmark::kMillisecond);

void BM_ReplaceAllEveryValueWithTags(benchmark::State& state) { ReplaceAllInEveryValue(state, true); }
BENCHMARK(BM_ReplaceAllEveryValueWithTags)->Unit(benchmark::kMillisecond);

// Find Next over both columns that finds nothing: the whole table read once.
void BM_FindNextNoHitBothColumns(benchmark::State& state) {
    const StringTable& table = LoadedTable();
    const murvo::Replacer replacer(murvo::bench::kMissingText, "", {});
    for (auto _ : state) benchmark::DoNotOptimize(replacer.FindFrom(table, {}).has_value());
}
BENCHMARK(BM_FindNextNoHitBothColumns)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
