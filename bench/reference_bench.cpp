// SPDX-License-Identifier: GPL-3.0-or-later
// The reference table beside a table of a million entries: pairing the whole table, and
// following one edit of each kind, which must cost far less than pairing anew; each again with
// the consistency over the whole table, and F8's walk over every row's problem mark.
#include <benchmark/benchmark.h>

#include <string>

#include "GameTableGenerator.h"
#include "ReferenceTable.h"
#include "StringTable.h"

namespace {

using murvo::StringTable;
using murvo::exchange::ReferenceTable;

constexpr std::uint32_t kEntries = 1000000;

const StringTable& LoadedTable() { return murvo::bench::MillionEntryTable(); }

// The source table: the same IDs in the opposite order, each Value another text.
ReferenceTable& PairedReference() {
    static ReferenceTable* reference = [] {
        auto* made = new ReferenceTable(murvo::bench::MakeReferenceTable(LoadedTable()), "reference.bin");
        made->PairWith(LoadedTable());
        return made;
    }();
    return *reference;
}

void BM_PairWholeTable(benchmark::State& state) {
    ReferenceTable& reference = PairedReference();
    for (auto _ : state) reference.PairWith(LoadedTable());
}
BENCHMARK(BM_PairWholeTable)->Unit(benchmark::kMillisecond);

// An Apply of a new Value to the middle row.
void BM_FollowValueEdit(benchmark::State& state) {
    ReferenceTable& reference = PairedReference();
    StringTable table = LoadedTable();
    const int row = kEntries / 2;
    int round = 0;
    for (auto _ : state) {
        table.SetItemText(row, StringTable::kValueColumn, (++round % 2) ? "Neu ~1rot" : "Anders ~1rot");
        benchmark::DoNotOptimize(reference.TextChanged(table, row, StringTable::kValueColumn));
    }
    reference.PairWith(LoadedTable());
}
BENCHMARK(BM_FollowValueEdit)->Unit(benchmark::kMicrosecond);

// An Apply of a new ID to the middle row and back.
void BM_FollowIdEdit(benchmark::State& state) {
    ReferenceTable& reference = PairedReference();
    StringTable table = LoadedTable();
    const int row = kEntries / 2;
    const std::string id = table.GetItemText(row, StringTable::kIdColumn);
    int round = 0;
    for (auto _ : state) {
        table.SetItemText(row, StringTable::kIdColumn, (++round % 2) ? "NEW_ID" : id);
        benchmark::DoNotOptimize(reference.TextChanged(table, row, StringTable::kIdColumn));
    }
    reference.PairWith(LoadedTable());
}
BENCHMARK(BM_FollowIdEdit)->Unit(benchmark::kMicrosecond);

// Add, as the editor appends a row, and its undo.
void BM_FollowAddAndRemove(benchmark::State& state) {
    ReferenceTable& reference = PairedReference();
    StringTable table = LoadedTable();
    for (auto _ : state) {
        const int row = table.InsertItem(kEntries, "ADDED_ID");
        benchmark::DoNotOptimize(reference.RowInserted(table, row));
        table.DeleteItem(row);
        benchmark::DoNotOptimize(reference.RowRemoved(table, row));
    }
    reference.PairWith(LoadedTable());
}
BENCHMARK(BM_FollowAddAndRemove)->Unit(benchmark::kMillisecond);

// The same table paired with the consistency asked for, as while a project is open.
ReferenceTable& ConsistentReference() {
    static ReferenceTable* reference = [] {
        auto* made = new ReferenceTable(murvo::bench::MakeReferenceTable(LoadedTable()), "reference.bin");
        murvo::exchange::CheckOptions options;
        options.consistency = true;
        made->SetCheckOptions(options);
        made->PairWith(LoadedTable());
        return made;
    }();
    return *reference;
}

void BM_PairWholeTableConsistent(benchmark::State& state) {
    ReferenceTable& reference = ConsistentReference();
    for (auto _ : state) reference.PairWith(LoadedTable());
}
BENCHMARK(BM_PairWholeTableConsistent)->Unit(benchmark::kMillisecond);

// An Apply of a Value that turns the consistency of its texts and back: the other rows of the
// texts are looked for.
void BM_FollowValueEditConsistent(benchmark::State& state) {
    ReferenceTable& reference = ConsistentReference();
    StringTable table = LoadedTable();
    const int row = kEntries / 2;
    const std::string other = table.GetItemText(row + 1, StringTable::kValueColumn);
    const std::string own = table.GetItemText(row, StringTable::kValueColumn);
    int round = 0;
    for (auto _ : state) {
        table.SetItemText(row, StringTable::kValueColumn, (++round % 2) ? other : own);
        benchmark::DoNotOptimize(reference.TextChanged(table, row, StringTable::kValueColumn));
    }
    reference.PairWith(LoadedTable());
}
BENCHMARK(BM_FollowValueEditConsistent)->Unit(benchmark::kMicrosecond);

// F8 with no problem anywhere: every row's mark looked at once.
void NextProblemWalk(benchmark::State& state, const ReferenceTable& reference) {
    for (auto _ : state) {
        int found = -1;
        for (int row = 0; row < static_cast<int>(kEntries) && found < 0; ++row)
            if (reference.HasProblems(row)) found = row;
        benchmark::DoNotOptimize(found);
    }
}
void BM_NextProblem(benchmark::State& state) { NextProblemWalk(state, PairedReference()); }
void BM_NextProblemConsistent(benchmark::State& state) { NextProblemWalk(state, ConsistentReference()); }
BENCHMARK(BM_NextProblem)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextProblemConsistent)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
