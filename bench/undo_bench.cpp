// SPDX-License-Identifier: GPL-3.0-or-later
// Times Delete of every other entry of a large table in the editor, headless, through the
// handler the Delete button runs, against the undo of that deletion; reports the memory the
// undo step keeps beside the bytes of the table's texts.
//
//   undo_bench [--benchmark_...]    1,000,000 entries, of which 500,000 are checked
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "GameTableGenerator.h"
#include "PlacedRows.h"
#include "Prompts.h"
#include "QtBenchmarkMain.h"
#include "StringTableDlg.h"

namespace {

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "undo_bench: %s\n", why.c_str());
    std::exit(2);
}

// Every question is answered OK, so each Delete deletes.
class AnswerOk : public platform::Prompts {
public:
    AnswerOk() { platform::InstallPrompts(this); }
    ~AnswerOk() override { platform::InstallPrompts(nullptr); }
    int MessageBox(QWidget*, const std::string&, const std::string&, UINT) override { return IDOK; }
    std::optional<std::string> FileDialog(QWidget*, const platform::FileDialogRequest&) override {
        return std::nullopt;
    }
};

// The main window with a generated game file of `entries` entries loaded.
class Editor {
public:
    explicit Editor(std::uint32_t entries) {
        if (!folder_.isValid()) Fail("no temporary folder");
        EditorWorkFile::SetFolderForTesting(folder_.path().toStdString());
        if (!dlg_.Create(ids::kMainDialog, nullptr)) Fail("the main window cannot be created");
        dlg_.ShowWindow(SW_SHOW);
        const std::string game = folder_.path().toStdString() + "/MurvoBench.bin";
        const std::string bytes = murvo::bench::MakeGameTableBytes(entries);
        std::ofstream(game, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        dlg_.OpenFileAtStart(game);
        QApplication::processEvents();
        if (dlg_.Document().Count() != entries) Fail("the table did not load");
    }
    ~Editor() { dlg_.DestroyWindow(); }

    CStringTableDlg& Dlg() { return dlg_; }

    // Checks every other entry, as the user would before deleting them.
    void CheckEveryOther() {
        dlg_.Document().Edit([](murvo::StringTable& table) {
            for (int row = 0; row < table.GetItemCount(); row += 2) table.SetCheck(row, true);
        });
    }
    // Delete and Undo as the button and the menu run them, until the window has drawn them.
    void Delete() {
        dlg_.SendCommand(ids::kDelete);
        QApplication::processEvents();
    }
    void Undo() {
        dlg_.SendCommand(ids::kUndo);
        QApplication::processEvents();
    }

private:
    AnswerOk prompts_;
    QTemporaryDir folder_;
    CStringTableDlg dlg_;
};

// One editor per size, loaded once; they go before the application does.
std::map<std::uint32_t, std::unique_ptr<Editor>> editors;

Editor& EditorOf(std::uint32_t entries) {
    std::unique_ptr<Editor>& editor = editors[entries];
    if (!editor) editor = std::make_unique<Editor>(entries);
    return *editor;
}

std::size_t TextBytes(const murvo::StringTable& table) {
    std::size_t bytes = 0;
    for (int row = 0; row < table.GetItemCount(); ++row)
        bytes += table.PeekItemText(row, 0).size() + table.PeekItemText(row, 1).size();
    return bytes;
}

void BM_DeleteHalf(benchmark::State& state) {
    Editor& editor = EditorOf(static_cast<std::uint32_t>(state.range(0)));
    const murvo::StringTable& table = editor.Dlg().Document().Table();
    editor.CheckEveryOther();
    state.counters["table_text_bytes"] = static_cast<double>(TextBytes(table));
    state.counters["step_bytes"] =
        static_cast<double>(murvo::CopyCheckedRows(table, editor.Dlg().Document().Count()).MemoryBytes());
    for (auto _ : state) {
        editor.Delete();
        state.PauseTiming();
        editor.Undo();  // the checked rows come back checked, ready for the next round
        state.ResumeTiming();
    }
}

void BM_UndoDeleteHalf(benchmark::State& state) {
    Editor& editor = EditorOf(static_cast<std::uint32_t>(state.range(0)));
    editor.CheckEveryOther();
    for (auto _ : state) {
        state.PauseTiming();
        editor.Delete();
        state.ResumeTiming();
        editor.Undo();
    }
    if (editor.Dlg().Document().Count() != static_cast<std::uint32_t>(state.range(0))) Fail("the undo lost entries");
}

// What Delete spends on keeping its step: the copies of the rows it removes.
void BM_CopyHalfForTheStep(benchmark::State& state) {
    Editor& editor = EditorOf(static_cast<std::uint32_t>(state.range(0)));
    editor.CheckEveryOther();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            murvo::CopyCheckedRows(editor.Dlg().Document().Table(), editor.Dlg().Document().Count()));
}

BENCHMARK(BM_DeleteHalf)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_UndoDeleteHalf)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CopyHalfForTheStep)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    return murvo::bench::RunWidgetBenchmarks(argc, argv, [] { editors.clear(); });
}
