// SPDX-License-Identifier: GPL-3.0-or-later
// The filter over a table of a million entries, against find-next with no hit: one keystroke
// in the filter, until the list is drawn again, should take at most twice as long. The list
// is the editor's own (CListCtrl over a QTableView), on Qt's offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <memory>
#include <string>
#include <string_view>

#include "Baselines.h"
#include "GameTableGenerator.h"
#include "ListCtrl.h"
#include "QtBenchmarkMain.h"
#include "Search.h"
#include "StringTable.h"
#include "WinTypes.h"

namespace {

using murvo::StringTable;
using murvo::bench::kMissingText;

constexpr std::uint32_t kEntries = 1000000;

const StringTable& LoadedTable() { return murvo::bench::MillionEntryTable(); }

// The editor's list with the table in it, drawn by a view of the main window's size.
class ShownList {
public:
    ShownList() {
        list_.InsertColumn(0, "ID", 150);
        list_.InsertColumn(1, "Value", 315);
        list_.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT |
                               LVS_EX_ONECLICKACTIVATE | LVS_EX_UNDERLINEHOT);
        list_.Attach(&view_, {});
        document_.Edit([](StringTable& table) { table.ReplaceRows(murvo::bench::MakeGameTable(kEntries)); });
        view_.resize(660, 360);
        view_.show();
        Draw();
    }

    // What a keystroke in the filter does, until the list is drawn again.
    void Filter(const std::string& text) {
        list_.SetFilter(text);
        Draw();
    }
    int Shown() const { return list_.GetShownCount(); }

private:
    // The event loop's work after a change (the view's delayed layout), then a paint.
    void Draw() {
        QCoreApplication::processEvents();
        view_.viewport()->repaint();
    }

    TableDocument document_;
    CListCtrl list_{document_};
    QTableView view_;
};

// Made at first use and gone before the application object, as every widget must be.
std::unique_ptr<ShownList> shownList;

ShownList& List() {
    if (!shownList) shownList = std::make_unique<ShownList>();
    return *shownList;
}

// The baseline: find-next as the editor runs it, over every Value, without a hit.
void BM_FindNextNoHit(benchmark::State& state) {
    const StringTable& table = LoadedTable();
    const std::int64_t count = table.GetItemCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            murvo::FindRow(table, StringTable::kValueColumn, kMissingText, -1, murvo::SearchDirection::kDown, count));
}
BENCHMARK(BM_FindNextNoHit)->Unit(benchmark::kMillisecond);

// The filter's pass over both columns alone.
void BM_FilterRows(benchmark::State& state, std::string_view text) {
    const StringTable& table = LoadedTable();
    std::size_t rows = 0;
    for (auto _ : state) rows = murvo::FilterRows(table, text).size();
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK_CAPTURE(BM_FilterRows, NoHit, kMissingText)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterRows, CommonLetter, "e")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterRows, Word, "the")->Unit(benchmark::kMillisecond);

// One keystroke that takes the filter from `from` to `to`, until the list is drawn again.
void BM_FilterKeystroke(benchmark::State& state, std::string from, std::string to) {
    ShownList& list = List();
    for (auto _ : state) {
        state.PauseTiming();
        list.Filter(from);
        state.ResumeTiming();
        list.Filter(to);
    }
    state.counters["shown"] = static_cast<double>(list.Shown());
}
const std::string kMissingPrefix(kMissingText.substr(0, kMissingText.size() - 1));
// A text no entry holds, one letter shorter or longer: a whole pass, and a narrowing one.
BENCHMARK_CAPTURE(BM_FilterKeystroke, BackspaceNoHit, std::string(kMissingText), kMissingPrefix)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterKeystroke, TypeNoHit, kMissingPrefix, std::string(kMissingText))
    ->Unit(benchmark::kMillisecond);
// The first letter, which nearly every entry holds, and Backspace back to it from two.
BENCHMARK_CAPTURE(BM_FilterKeystroke, FirstLetter, std::string(), std::string("e"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterKeystroke, BackspaceToOneLetter, std::string("ex"), std::string("e"))
    ->Unit(benchmark::kMillisecond);
// A word typed on from its first two letters: the list narrows.
BENCHMARK_CAPTURE(BM_FilterKeystroke, TypeWord, std::string("th"), std::string("the"))->Unit(benchmark::kMillisecond);
// Escape or an emptied box: every entry again.
BENCHMARK_CAPTURE(BM_FilterKeystroke, ShowAll, std::string("e"), std::string())->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return murvo::bench::RunWidgetBenchmarks(argc, argv, [] { shownList.reset(); });
}
