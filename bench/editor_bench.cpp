// SPDX-License-Identifier: GPL-3.0-or-later
// Times the editor's commands headless, through the handlers a click runs, with every prompt
// answered from a script. Prints one "name seconds" line per figure (and the baselines
// measured in the same process), or the peak resident memory.
//
//   editor_bench times GAME.bin FOLDER [FIGURE...]
//                                   open, then scroll, save, find, delete (or those named)
//   editor_bench advanced KIND BYTES FOLDER
//                                   Advanced Edit on a Value of that kind and size until the dialog
//                                   is up, and a bare QPlainTextEdit showing the same text
//   editor_bench click BYTES FOLDER a click on a row with a long Value, and on a short row
//   editor_bench loading GAME.bin FOLDER
//                                   an open, and when the Loading window was first painted
//   editor_bench reference GAME.bin REFERENCE.bin FOLDER
//                                   an open of GAME.bin, then of REFERENCE.bin as its reference
//                                   table until the translated count is shown
//   editor_bench rss-empty FOLDER   peak memory of the empty editor, in KiB
//   editor_bench rss-loaded FILE FOLDER
//                                   peak memory with FILE (.bin or .txt) loaded, in KiB
//   editor_bench rss-reference GAME.bin REFERENCE.bin FOLDER
//                                   peak memory with GAME.bin loaded and REFERENCE.bin open as
//                                   its reference, the suggestions' index built, in KiB
#include <sys/resource.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>
#include "ByteLineEdit.h"

#include "Baselines.h"
#include "ByteText.h"
#include "GameTableGenerator.h"
#include "Markup.h"
#include "Prompts.h"
#include "StringTableDlg.h"

namespace {

using Clock = std::chrono::steady_clock;
using murvo::StringTable;

using murvo::bench::kMissingText;

[[noreturn]] void Fail(const std::string& why) {
    std::cerr << "editor_bench: " << why << '\n';
    std::exit(2);
}

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Each line goes out at once: compare may stop a run that takes too long and keeps what came.
void Report(const char* name, double seconds) {
    std::printf("%s %.6f\n", name, seconds);
    std::fflush(stdout);
}

// Answers every prompt from a script; a prompt without an answer ends the run.
class BenchPrompts : public platform::Prompts {
public:
    BenchPrompts() { platform::InstallPrompts(this); }
    ~BenchPrompts() override { platform::InstallPrompts(nullptr); }

    void AnswerMessage(int answer) { messages_.push_back(answer); }
    // Every message without a scripted answer is answered with OK (a load's warnings).
    void AnswerEveryMessageWithOk() { okByDefault_ = true; }
    void AnswerFile(std::string path) { files_.push_back(std::move(path)); }
    const std::string& LastMessage() const { return lastMessage_; }

    int MessageBox(QWidget*, const std::string& text, const std::string&, UINT) override {
        lastMessage_ = text;
        if (messages_.empty() && okByDefault_) return IDOK;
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
    bool okByDefault_ = false;
};

// The main window as a user sees it, its work file in `folder`.
class Editor {
public:
    explicit Editor(const std::string& folder) {
        EditorWorkFile::SetFolderForTesting(folder);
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

bool IsTextFile(const std::string& path) { return path.size() >= 4 && path.compare(path.size() - 4, 4, ".txt") == 0; }

// Opens `file` through the menu command a user picks for it (File > Open > Txt for a .txt
// file, File > Open > Murvo*.bin otherwise), until the table is filled and the count shown.
double TimeOpen(Editor& editor, const std::string& file) {
    editor.Prompts().AnswerFile(file);
    const auto start = Clock::now();
    if (IsTextFile(file)) editor.Dlg().OnOpenTxt();
    else editor.Dlg().OnOpenBin();
    // The table is filled when the count is shown.
    QApplication::processEvents();
    const auto end = Clock::now();
    if (editor.CountShown() != std::to_string(editor.Dlg().Document().Count()) || editor.Dlg().Document().Count() == 0)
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
    dlg.Document().SetCurrent(-1);
    editor.Prompts().AnswerMessage(IDOK);
    const auto start = Clock::now();
    dlg.OnTimer(ids::kSearchTimer);
    const auto end = Clock::now();
    if (editor.Prompts().LastMessage() != "End of list reached") Fail("find-next found a hit");
    return Seconds(start, end);
}

// A baseline of find-next: the same Values in one buffer, scanned byte by byte.
double TimeRawFoldScan(const std::string& values) {
    const auto start = Clock::now();
    const std::size_t found = murvo::bench::RawFoldScan(values, kMissingText);
    const auto end = Clock::now();
    if (found != std::string::npos) Fail("the raw scan found a hit");
    return Seconds(start, end);
}

// The baseline of find-next: memchr over the same Values in one buffer, for a byte none holds.
double TimeMemchr(const std::string& values) {
    constexpr char kAbsentByte = '\x01';
    const auto start = Clock::now();
    const void* found = std::memchr(values.data(), kAbsentByte, values.size());
    const auto end = Clock::now();
    if (found != nullptr) Fail("memchr found the byte it should not");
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
    const std::uint32_t before = dlg.Document().Count();
    dlg.Document().Edit([&](StringTable& table) {
        table.BeginBatch();
        for (std::uint32_t row = 0; row < before; row += 2) table.SetCheck(static_cast<int>(row), true);
        table.EndBatch();
    });
    QApplication::processEvents();
    editor.Prompts().AnswerMessage(IDOK);
    const auto start = Clock::now();
    dlg.OnDelete();
    QApplication::processEvents();
    const auto end = Clock::now();
    if (dlg.Document().Count() != before / 2)
        Fail("the delete left " + std::to_string(dlg.Document().Count()) + " rows");
    return Seconds(start, end);
}

struct AdvancedTimes {
    double conversion;   // from the button to the progress window gone
    double dialogShown;  // from the button to the Advanced Edit dialog up, its Value box painted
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

// Notes the first paint of a widget that `belongs` accepts, as the application delivers it,
// and then runs `onFirst`.
class FirstPaintWatcher : public QObject {
public:
    explicit FirstPaintWatcher(std::function<bool(QWidget*)> belongs) : belongs_(std::move(belongs)) {
        QApplication::instance()->installEventFilter(this);
    }
    ~FirstPaintWatcher() override { QApplication::instance()->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!painted && event->type() == QEvent::Paint && watched->isWidgetType() &&
            belongs_(static_cast<QWidget*>(watched))) {
            painted = Clock::now();
            if (onFirst) onFirst();
        }
        return QObject::eventFilter(watched, event);
    }

    std::optional<Clock::time_point> painted;
    std::function<void()> onFirst;

private:
    std::function<bool(QWidget*)> belongs_;
};

bool IsOrIsInside(QWidget* widget, QWidget* outer) {
    return outer != nullptr && (widget == outer || outer->isAncestorOf(widget));
}

// Appends an entry holding `value` and puts the selection mark on it.
int AddMarkedRow(CStringTableDlg& dlg, const std::string& value) {
    const int row = dlg.Document().InsertItem(static_cast<int>(dlg.Document().Count()), "LONG_VALUE");
    dlg.Document().SetItemText(row, StringTable::kValueColumn, value);
    dlg.m_list.SetSelectionMark(row);
    return row;
}

// Advanced Edit on the marked entry, until the dialog is up: the event loop has come back
// after the first paint of its Value box. The dialog is then answered with Cancel. `boxSize`,
// when given, receives the size of that box.
AdvancedTimes TimeAdvanced(CStringTableDlg& dlg, QSize* boxSize = nullptr) {
    const std::string before = dlg.m_list.GetItemText(dlg.m_list.GetSelectionMark(), StringTable::kValueColumn);
    HideWatcher hideWatcher;
    dlg.m_loadingDlg.m_progress.SetRangeObserver([&](std::uint32_t, std::uint32_t) {
        if (QDialog* window = dlg.m_loadingDlg.Window()) window->installEventFilter(&hideWatcher);
    });
    const auto valueBox = [&dlg]() -> QWidget* {
        return dlg.m_advancedDlg.Window() != nullptr ? dlg.m_advancedDlg.GetDlgItem(ids::kValueBox) : nullptr;
    };
    FirstPaintWatcher paintWatcher([&](QWidget* widget) { return IsOrIsInside(widget, valueBox()); });
    std::optional<Clock::time_point> shown;
    paintWatcher.onFirst = [&] {
        QTimer::singleShot(0, [&] {
            shown = Clock::now();
            if (boxSize != nullptr) *boxSize = valueBox()->size();
            dlg.m_advancedDlg.SendCommand(IDCANCEL);
        });
    };
    const auto start = Clock::now();
    dlg.OnAdvanced();
    dlg.m_loadingDlg.m_progress.SetRangeObserver({});
    if (!hideWatcher.hidden || !shown) Fail("Advanced Edit did not show its windows");
    if (dlg.m_list.GetItemText(dlg.m_list.GetSelectionMark(), StringTable::kValueColumn) != before)
        Fail("Cancel changed the Value");
    return {Seconds(start, *hideWatcher.hidden), Seconds(start, *shown)};
}

// The baseline of Advanced Edit: a bare QPlainTextEdit of `size`, a window of its own, already
// shown, given `text`, until the event loop has come back after it has been painted with it.
// It wraps anywhere, the one way a box lays out a line without break opportunities (a run of
// tags) in time that grows with its length.
double TimePlainTextEdit(const QString& text, QSize size) {
    QPlainTextEdit edit;
    edit.setWordWrapMode(QTextOption::WrapAnywhere);
    edit.resize(size);
    const auto paintedWith = [&edit](const QString& shown) {
        FirstPaintWatcher watcher([&edit](QWidget* widget) { return IsOrIsInside(widget, &edit); });
        QEventLoop loop;
        watcher.onFirst = [&loop] { QTimer::singleShot(0, &loop, &QEventLoop::quit); };
        if (edit.isVisible()) edit.setPlainText(shown);
        else edit.show();
        loop.exec();
    };
    paintedWith({});
    const auto start = Clock::now();
    paintedWith(text);
    const auto end = Clock::now();
    if (edit.document()->characterCount() < text.size()) Fail("the bare box lost text");
    return Seconds(start, end);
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
        const std::string values = murvo::bench::JoinValues(editor.Dlg().Document().Table());
        Report("raw_scan", TimeRawFoldScan(values));
        Report("memchr", TimeMemchr(values));
    }
    if (wanted("delete")) {
        Report("table_copy", TimeTableCopy(editor.Dlg().Document().Table()));
        Report("delete", TimeDeleteHalf(editor));
    }
    return 0;
}

std::string ValueOfKind(const std::string& kind, const std::string& bytes) {
    const std::size_t size = std::strtoul(bytes.c_str(), nullptr, 10);
    std::string value = murvo::bench::MakeValueOfKind(kind, size);
    if (value.empty()) Fail("no Value of kind \"" + kind + "\" and " + bytes + " bytes");
    return value;
}

// Advanced Edit on a long Value of one kind, after the bare box showing the same text: the
// baseline comes out first, so that it is known even when the dialog takes too long.
int RunAdvanced(const std::string& kind, const std::string& bytes, const std::string& folder) {
    const std::string value = ValueOfKind(kind, bytes);
    Editor editor(folder);
    CStringTableDlg& dlg = editor.Dlg();
    // Each side runs once on a short text before it is timed, so that neither pays for first
    // use alone; the first run also gives the size of the dialog's Value box.
    AddMarkedRow(dlg, "first use");
    QSize boxSize;
    TimeAdvanced(dlg, &boxSize);
    TimePlainTextEdit(QStringLiteral("first use"), boxSize);
    TimeCodesToTags(value);
    Report("plain_edit", TimePlainTextEdit(widgets::BytesToText(murvo::CodesToTags(value)), boxSize));
    Report("codes_to_tags", TimeCodesToTags(value));
    AddMarkedRow(dlg, value);
    const AdvancedTimes advanced = TimeAdvanced(dlg);
    Report("advanced", advanced.conversion);
    Report("advanced_dialog", advanced.dialogShown);
    return 0;
}

// A line-pair file of short entries with one long Value in the middle, at row `longRow`.
std::string WriteClickTable(const std::string& folder, const std::string& longValue, int rows, int longRow) {
    const std::string path = folder + "/click.txt";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int row = 0; row < rows; ++row) out << "CLICK_ROW_" << row << "\r\n";
    for (int row = 0; row < rows; ++row) {
        if (row == longRow) out << longValue << "\r\n";
        else out << "short value " << row << "\r\n";
    }
    out.close();
    if (!out) Fail("cannot write " + path);
    return path;
}

// A mouse click on the Value cell of `row`, from the press until the boxes are filled and
// every repaint it caused is done.
double TimeClick(Editor& editor, int row) {
    CStringTableDlg& dlg = editor.Dlg();
    QTableView* view = dlg.m_list.View();
    QWidget* viewport = view->viewport();
    const QPoint at = view->visualRect(view->model()->index(row, StringTable::kValueColumn)).center();
    if (!viewport->rect().contains(at)) Fail("row " + std::to_string(row) + " is not on screen");
    const QPointF global = viewport->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    const auto start = Clock::now();
    QApplication::sendEvent(viewport, &press);
    QApplication::sendEvent(viewport, &release);
    QApplication::processEvents();
    const auto end = Clock::now();
    const auto* valueBox = qobject_cast<widgets::ByteLineEdit*>(dlg.GetDlgItem(ids::kValueBox));
    const QString expected = widgets::BytesToText(dlg.m_list.GetItemText(row, StringTable::kValueColumn));
    if (valueBox == nullptr || valueBox->text() != expected)
        Fail("the click on row " + std::to_string(row) + " did not fill the Value box");
    return Seconds(start, end);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Clicks on a short row and on the long row next to it, each after a click on another short
// row, so that the short click does not pay for taking the selection off the long row.
int RunClick(const std::string& bytes, const std::string& folder) {
    constexpr int kRows = 100, kLongRow = 50;
    const std::string path = WriteClickTable(folder, ValueOfKind("words", bytes), kRows, kLongRow);
    Editor editor(folder);
    TimeOpen(editor, path);
    QTableView* view = editor.Dlg().m_list.View();
    view->scrollTo(view->model()->index(kLongRow - 1, 0), QAbstractItemView::PositionAtCenter);
    QApplication::processEvents();
    std::vector<double> shortClicks, longClicks;
    for (int round = 0; round < 4; ++round) {
        TimeClick(editor, kLongRow - 2);
        const double shortClick = TimeClick(editor, kLongRow - 1);
        const double longClick = TimeClick(editor, kLongRow);
        // The first round pays for first use alone.
        if (round == 0) continue;
        shortClicks.push_back(shortClick);
        longClicks.push_back(longClick);
    }
    Report("click_short", Median(shortClicks));
    Report("click_long", Median(longClicks));
    return 0;
}

// An open, and how long after the command the Loading window was first painted (the whole
// open when it never was).
int RunLoading(const std::string& file, const std::string& folder) {
    Editor editor(folder);
    CStringTableDlg& dlg = editor.Dlg();
    FirstPaintWatcher watcher([&dlg](QWidget* widget) {
        QDialog* window = dlg.m_loadingDlg.Window();
        return window != nullptr && widget->window() == window;
    });
    const auto start = Clock::now();
    const double open = TimeOpen(editor, file);
    Report("loading_open", open);
    Report("loading_first_paint", watcher.painted ? Seconds(start, *watcher.painted) : open);
    return 0;
}

// An open of a table, then of a reference beside it through View > Reference Table, until
// its column is in the list and the translated count is shown.
int RunReference(const std::string& file, const std::string& reference, const std::string& folder) {
    Editor editor(folder);
    editor.Prompts().AnswerEveryMessageWithOk();
    const double open = TimeOpen(editor, file);
    CStringTableDlg& dlg = editor.Dlg();
    editor.Prompts().AnswerFile(reference);
    const auto start = Clock::now();
    dlg.References().OnOpenReference();
    QApplication::processEvents();
    const auto end = Clock::now();
    if (!dlg.Document().Reference() || !dlg.References().ProgressLine() ||
        dlg.References().ProgressLine()->text().isEmpty())
        Fail("the reference did not open: " + editor.Prompts().LastMessage());
    Report("reference_table_open", open);
    Report("reference_open", Seconds(start, end));
    return 0;
}

int RunRss(const std::string* file, const std::string& folder, const std::string* reference = nullptr) {
    Editor editor(folder);
    editor.Prompts().AnswerEveryMessageWithOk();
    if (file != nullptr) TimeOpen(editor, *file);
    if (reference != nullptr) {
        CStringTableDlg& dlg = editor.Dlg();
        editor.Prompts().AnswerFile(*reference);
        dlg.References().OnOpenReference();
        QApplication::processEvents();
        if (!dlg.Document().Reference() || dlg.Document().SuggestionIndex() == nullptr)
            Fail("the reference did not open: " + editor.Prompts().LastMessage());
    }
    std::printf("rss_kib %ld\n", PeakResidentKiB());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 3 && args[0] == "times") return RunTimes(args[1], args[2], {args.begin() + 3, args.end()});
    if (args.size() == 4 && args[0] == "advanced") return RunAdvanced(args[1], args[2], args[3]);
    if (args.size() == 3 && args[0] == "click") return RunClick(args[1], args[2]);
    if (args.size() == 3 && args[0] == "loading") return RunLoading(args[1], args[2]);
    if (args.size() == 4 && args[0] == "reference") return RunReference(args[1], args[2], args[3]);
    if (args.size() == 2 && args[0] == "rss-empty") return RunRss(nullptr, args[1]);
    if (args.size() == 3 && args[0] == "rss-loaded") return RunRss(&args[1], args[2]);
    if (args.size() == 4 && args[0] == "rss-reference") return RunRss(&args[1], args[3], &args[2]);
    std::cerr << "usage: editor_bench times GAME.bin FOLDER [FIGURE...] | advanced KIND BYTES FOLDER |\n"
                 "                    click BYTES FOLDER | loading GAME.bin FOLDER |\n"
                 "                    reference GAME.bin REFERENCE.bin FOLDER | rss-empty FOLDER |\n"
                 "                    rss-loaded FILE FOLDER | rss-reference GAME.bin REFERENCE.bin FOLDER\n";
    return 1;
}
