// Times the editor's commands on a large game file, headless, through the handlers a click
// runs, with every prompt answered from a script. Prints one "name seconds" line per figure
// (and the baselines measured in the same process), or the peak resident memory.
//
//   editor_bench times GAME.bin FOLDER [FIGURE...]
//                                          open, then scroll, save, find, delete, advanced (or those named)
//   editor_bench rss-empty FOLDER          peak memory of the empty editor, in KiB
//   editor_bench rss-loaded GAME.bin FOLDER  peak memory with GAME.bin loaded, in KiB
#include <sys/resource.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "Baselines.h"
#include "GameTableGenerator.h"
#include "Markup.h"
#include "Prompts.h"
#include "StringTableDlg.h"

namespace {

using Clock = std::chrono::steady_clock;
using murvo::StringTable;

constexpr std::size_t kLongValueSize = 1 << 20;
using murvo::bench::kMissingText;

[[noreturn]] void Fail(const std::string& why) {
    std::cerr << "editor_bench: " << why << '\n';
    std::exit(2);
}

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

void Report(const char* name, double seconds) { std::printf("%s %.6f\n", name, seconds); }

// Answers every prompt from a script; a prompt without an answer ends the run.
class BenchPrompts : public platform::Prompts {
public:
    BenchPrompts() { platform::InstallPrompts(this); }
    ~BenchPrompts() override { platform::InstallPrompts(nullptr); }

    void AnswerMessage(int answer) { messages_.push_back(answer); }
    void AnswerFile(std::string path) { files_.push_back(std::move(path)); }
    const std::string& LastMessage() const { return lastMessage_; }

    int MessageBox(QWidget*, const std::string& text, const std::string&, UINT) override {
        lastMessage_ = text;
        if (messages_.empty()) Fail("unexpected message: " + text);
        const int answer = messages_.front();
        messages_.pop_front();
        return answer;
    }
    std::optional<std::string> FileDialog(QWidget*, const platform::FileDialogRequest&) override {
        if (files_.empty()) Fail("unexpected file dialog");
        std::string path = files_.front();
        files_.pop_front();
        return path;
    }

private:
    std::deque<int> messages_;
    std::deque<std::string> files_;
    std::string lastMessage_;
};

// The main window as a user sees it, its work file in `folder`.
class Editor {
public:
    explicit Editor(const std::string& folder) {
        CStringTableDlg::SetWorkFolderForTesting(folder);
        if (!dlg_.Create(102, nullptr)) Fail("the main window cannot be created");
        dlg_.ShowWindow(SW_SHOW);
        QApplication::processEvents();
    }
    ~Editor() { dlg_.DestroyWindow(); }

    CStringTableDlg& Dlg() { return dlg_; }
    BenchPrompts& Prompts() { return prompts_; }

    std::string CountShown() const {
        const auto* label = qobject_cast<QLabel*>(dlg_.GetDlgItem(ids::kCountLabel));
        return label != nullptr ? label->text().toStdString() : std::string();
    }

private:
    BenchPrompts prompts_;
    CStringTableDlg dlg_;
};

double TimeOpen(Editor& editor, const std::string& gameFile) {
    editor.Prompts().AnswerFile(gameFile);
    const auto start = Clock::now();
    editor.Dlg().OnOpenBin();
    // The table is filled when the count is shown.
    QApplication::processEvents();
    const auto end = Clock::now();
    if (editor.CountShown() != std::to_string(editor.Dlg().m_nCount) || editor.Dlg().m_nCount == 0)
        Fail("the open did not fill the table: " + editor.Prompts().LastMessage());
    return Seconds(start, end);
}

// The longest of three jumps through the loaded list (to its end, its middle, its start),
// each drawn at once.
double TimeScrolling(Editor& editor) {
    QTableView* view = editor.Dlg().m_list.View();
    if (view == nullptr) Fail("the list has no view");
    const int rows = view->model()->rowCount();
    double longest = 0;
    for (const int row : {rows - 1, rows / 2, 0}) {
        const auto start = Clock::now();
        const QModelIndex index = view->model()->index(row, 0);
        view->scrollTo(index, QAbstractItemView::PositionAtCenter);
        view->viewport()->repaint();
        longest = std::max(longest, Seconds(start, Clock::now()));
        if (!view->viewport()->rect().intersects(view->visualRect(index)))
            Fail("the list did not scroll to row " + std::to_string(row));
    }
    return longest;
}

double TimeSave(Editor& editor, const std::string& target) {
    editor.Prompts().AnswerFile(target);
    const auto start = Clock::now();
    editor.Dlg().OnSaveTxt();
    const auto end = Clock::now();
    if (!std::filesystem::exists(target)) Fail("the save wrote nothing: " + editor.Prompts().LastMessage());
    return Seconds(start, end);
}

// Find-next as the search timer runs it, over every Value, without a hit.
double TimeFindNext(Editor& editor) {
    CStringTableDlg& dlg = editor.Dlg();
    dlg.m_searchDlg.m_strFind = std::string(kMissingText);
    dlg.m_searchDlg.m_nTarget = 1;
    dlg.m_searchDlg.m_nDirection = 0;
    dlg.m_searchDlg.m_strCommand = "search";
    dlg.m_nSelected = -1;
    editor.Prompts().AnswerMessage(IDOK);
    const auto start = Clock::now();
    dlg.OnTimer(ids::kSearchTimer);
    const auto end = Clock::now();
    if (editor.Prompts().LastMessage() != "End of list reached") Fail("find-next found a hit");
    return Seconds(start, end);
}

// The baseline of find-next: the same Values in one buffer.
double TimeRawFoldScan(const StringTable& table) {
    const std::string values = murvo::bench::JoinValues(table);
    const auto start = Clock::now();
    const std::size_t found = murvo::bench::RawFoldScan(values, kMissingText);
    const auto end = Clock::now();
    if (found != std::string::npos) Fail("the raw scan found a hit");
    return Seconds(start, end);
}

// The baseline of deleting: one copy of the rows.
double TimeTableCopy(const StringTable& table) {
    std::vector<murvo::Entry> entries;
    entries.reserve(static_cast<std::size_t>(table.GetItemCount()));
    for (int row = 0; row < table.GetItemCount(); ++row) entries.push_back(*table.Row(row));
    const auto start = Clock::now();
    std::vector<murvo::Entry> copy = entries;
    const auto end = Clock::now();
    if (copy.size() != entries.size()) Fail("the copy lost rows");
    return Seconds(start, end);
}

// Deletes every second row, checked as the user checks them, through the Delete button.
double TimeDeleteHalf(Editor& editor) {
    CStringTableDlg& dlg = editor.Dlg();
    const std::uint32_t before = dlg.m_nCount;
    dlg.m_list.BeginBatch();
    for (std::uint32_t row = 0; row < before; row += 2) dlg.m_list.Table().SetCheck(static_cast<int>(row), true);
    dlg.m_list.EndBatch();
    QApplication::processEvents();
    editor.Prompts().AnswerMessage(IDOK);
    const auto start = Clock::now();
    dlg.OnDelete();
    QApplication::processEvents();
    const auto end = Clock::now();
    if (dlg.m_nCount != before / 2) Fail("the delete left " + std::to_string(dlg.m_nCount) + " rows");
    return Seconds(start, end);
}

struct AdvancedTimes {
    double conversion;   // from the button to the progress window gone
    double dialogShown;  // from the button to the Advanced Edit dialog up
};

// Watches the progress window of one use: the time it is hidden is when the conversion is done.
class HideWatcher : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && !hidden) hidden = Clock::now();
        return QObject::eventFilter(watched, event);
    }
    std::optional<Clock::time_point> hidden;
};

// Appends an entry holding `value` and puts the selection mark on it.
int AddMarkedRow(CStringTableDlg& dlg, const std::string& value) {
    const int row = dlg.m_list.InsertItem(static_cast<int>(dlg.m_nCount), "LONG_VALUE");
    dlg.m_list.SetItemText(row, StringTable::kValueColumn, value);
    ++dlg.m_nCount;
    dlg.m_list.SetSelectionMark(row);
    return row;
}

// Advanced Edit on the marked entry; the dialog is answered with Cancel as soon as it is up.
AdvancedTimes TimeAdvanced(CStringTableDlg& dlg) {
    const std::string before = dlg.m_list.GetItemText(dlg.m_list.GetSelectionMark(), StringTable::kValueColumn);
    HideWatcher watcher;
    dlg.m_loadingDlg.m_progress.SetRangeObserver([&](std::uint32_t, std::uint32_t) {
        if (QDialog* window = dlg.m_loadingDlg.Window()) window->installEventFilter(&watcher);
    });
    std::optional<Clock::time_point> shown;
    const auto start = Clock::now();
    QTimer::singleShot(0, [&] {
        shown = Clock::now();
        dlg.m_advancedDlg.SendCommand(IDCANCEL);
    });
    dlg.OnAdvanced();
    dlg.m_loadingDlg.m_progress.SetRangeObserver({});
    if (!watcher.hidden || !shown) Fail("Advanced Edit did not show its windows");
    if (dlg.m_list.GetItemText(dlg.m_list.GetSelectionMark(), StringTable::kValueColumn) != before)
        Fail("Cancel changed the Value");
    return {Seconds(start, *watcher.hidden), Seconds(start, *shown)};
}

double TimeCodesToTags(const std::string& value) {
    const auto start = Clock::now();
    const std::string tagged = murvo::CodesToTags(value);
    const auto end = Clock::now();
    if (tagged.size() < value.size()) Fail("the conversion lost bytes");
    return Seconds(start, end);
}

long PeakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs the figures named in `only` (all when empty) after the open, which every one needs.
int RunTimes(const std::string& gameFile, const std::string& folder, const std::vector<std::string>& only) {
    const auto wanted = [&](const char* name) {
        return only.empty() || std::find(only.begin(), only.end(), name) != only.end();
    };
    Editor editor(folder);
    Report("open", TimeOpen(editor, gameFile));
    if (wanted("scroll")) Report("scroll", TimeScrolling(editor));
    if (wanted("save")) {
        const std::string saved = folder + "/saved.txt";
        Report("save", TimeSave(editor, saved));
        std::printf("saved_file %s\n", saved.c_str());
    }
    if (wanted("find")) {
        Report("find", TimeFindNext(editor));
        Report("raw_scan", TimeRawFoldScan(editor.Dlg().m_list.Table()));
    }
    if (wanted("delete")) {
        Report("table_copy", TimeTableCopy(editor.Dlg().m_list.Table()));
        Report("delete", TimeDeleteHalf(editor));
    }
    if (wanted("advanced")) {
        const std::string value = murvo::bench::MakeLongValue(kLongValueSize);
        AddMarkedRow(editor.Dlg(), value);
        // Each side runs once before it is timed, so that neither pays for first use alone.
        TimeAdvanced(editor.Dlg());
        TimeCodesToTags(value);
        const AdvancedTimes advanced = TimeAdvanced(editor.Dlg());
        Report("advanced", advanced.conversion);
        Report("advanced_dialog", advanced.dialogShown);
        Report("codes_to_tags", TimeCodesToTags(value));
    }
    return 0;
}

int RunRss(const std::string* gameFile, const std::string& folder) {
    Editor editor(folder);
    if (gameFile != nullptr) TimeOpen(editor, *gameFile);
    std::printf("rss_kib %ld\n", PeakResidentKiB());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 3 && args[0] == "times") return RunTimes(args[1], args[2], {args.begin() + 3, args.end()});
    if (args.size() == 2 && args[0] == "rss-empty") return RunRss(nullptr, args[1]);
    if (args.size() == 3 && args[0] == "rss-loaded") return RunRss(&args[1], args[2]);
    std::cerr
        << "usage: editor_bench times GAME.bin FOLDER [FIGURE...] | rss-empty FOLDER | rss-loaded GAME.bin FOLDER\n";
    return 1;
}
