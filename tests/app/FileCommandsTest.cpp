// SPDX-License-Identifier: GPL-3.0-or-later
// Opening and saving through the dialogs: the roads through the work file, the refusals,
// the save rules and the unsaved-changes guard on opens.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <numeric>

#include "Eventually.h"
#include "MainWindowFixture.h"
#include "StringTableApp.h"

namespace {

// The order matters as much as the content: later tests name entries by position, such as kRows[2]
// to kRows[4] after a delete, entry 4 in a warning, and the count "5". The rows cover an empty ID,
// an empty value, line feeds inside a value and bytes that are not valid UTF-8.
const std::vector<Row> kRows = {
    {"greeting", "Hello^world"},
    {"", "an empty ID"},
    {"empty.value", ""},
    {"lines", "first\nsecond\n"},
    {"colours", "~1red~9 and \xE9\xFF bytes"},
};

// Both filters are compared with a dialog's request as whole strings, so a change to the wording,
// the pattern or the closing bar in the program must be made here too.
constexpr const char* kTextFilter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*|";
constexpr const char* kGameFilter = "Brannox Text Files (Murvo*.bin)|Murvo*.bin|All Files (*.*)|*.*|";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Each helper goes through Run, so a test names just the path and the command. The messages and
// dialogs asked pile up in prompts over the whole test, which is why the checks count them or
// index into them.
class FileCommandsTest : public MainWindowFixture {
protected:
    // A file command whose dialog is answered with `path`.
    void Run(int command, const std::string& path) {
        // The answer has to be queued before the command is sent, because the command asks its
        // dialog and finishes its work before SendCommand returns.
        prompts.AnswerFile(path);
        Dlg().SendCommand(command);
    }
    void OpenTxt(const std::string& path) { Run(ids::kOpenTxt, path); }
    void OpenBin(const std::string& path) { Run(ids::kOpenBin, path); }
    void SaveTxt(const std::string& path) { Run(ids::kSaveTxt, path); }
    void SaveBin(const std::string& path) { Run(ids::kSaveBin, path); }
    // The second dialog asked was a save dialog with `filter` that asks before replacing.
    void ExpectSecondDialogSaves(const char* filter) {
        // The assert leaves this helper only, not the test that called it, so callers look at
        // HasFatalFailure afterwards. The index means that exactly one dialog, normally the open,
        // came before the save.
        ASSERT_EQ(prompts.fileDialogs.size(), 2u);
        EXPECT_TRUE(prompts.fileDialogs[1].request.save);
        EXPECT_TRUE(prompts.fileDialogs[1].request.confirmOverwrite);
        EXPECT_EQ(prompts.fileDialogs[1].request.filter, filter);
    }
    // The label is read through Qt's property system, so the helper needs no cast to a label type.
    // The result is text, so counts are compared as strings such as "5".
    std::string CountLabel() { return Dlg().GetDlgItem(ids::kCountLabel)->property("text").toString().toStdString(); }
};

TEST_F(FileCommandsTest, TextFileOpensAndSavesBackByteForByte) {
    const std::string source = PathIn("list.txt");
    // The expected bytes come from the fixture's own writer, so the round trip below compares the
    // program's output with a file the program did not write.
    WriteBytes(source, LinePairBytes(kRows));

    OpenTxt(source);
    ASSERT_EQ(prompts.fileDialogs.size(), 1u);
    EXPECT_FALSE(prompts.fileDialogs[0].request.save);
    EXPECT_EQ(prompts.fileDialogs[0].request.filter, kTextFilter);
    EXPECT_EQ(prompts.fileDialogs[0].request.initialName, "");
    EXPECT_EQ(Rows(), kRows);
    EXPECT_EQ(Dlg().Document().Count(), kRows.size());
    EXPECT_EQ(CountLabel(), "5");
    EXPECT_FALSE(Exists(Dlg().Work().Path())) << "a load deletes the work file";
    EXPECT_TRUE(prompts.messages.empty());

    const std::string target = PathIn("copy.txt");
    SaveTxt(target);
    ExpectSecondDialogSaves(kTextFilter);
    // A failed assert in the helper has already recorded the failure; going on would compare files
    // of a save that may not have happened.
    if (HasFatalFailure()) return;
    EXPECT_EQ(ReadBytes(target), ReadBytes(source));
    EXPECT_EQ(ReadBytes(Dlg().Work().Path()), ReadBytes(target)) << "a save keeps the work file";
    EXPECT_TRUE(prompts.messages.empty());

    // Opening the copy again shows that the saved file can be read back as well as matching byte
    // for byte.
    OpenTxt(target);
    EXPECT_EQ(Rows(), kRows);
}

TEST_F(FileCommandsTest, GameFileOpensWithItsFilterAndMatchesItsText) {
    OpenTxt(MURVO_SAMPLE_TXT);
    const std::vector<Row> fromText = Rows();
    // Without this, two opens that both brought nothing would compare as equal below.
    ASSERT_FALSE(fromText.empty());

    OpenBin(MURVO_SAMPLE_BIN);
    EXPECT_EQ(prompts.fileDialogs.back().request.filter, kGameFilter);
    EXPECT_FALSE(prompts.fileDialogs.back().request.save);
    EXPECT_EQ(Rows(), fromText);
    EXPECT_EQ(CountLabel(), std::to_string(fromText.size()));
    EXPECT_FALSE(Exists(Dlg().Work().Path()));
    // A refused open leaves the earlier rows in place, and those are the very rows expected here.
    // The empty message list is what tells a real load from a refusal.
    EXPECT_TRUE(prompts.messages.empty());
}

// The command runs twice with the same environment. The first time the prefix has no game folder,
// so the suggested name lies in the home folder; once the folder exists, the same command suggests
// a name inside it.
TEST_F(FileCommandsTest, GameFileDialogStartsInTheGameFolderOfAWinePrefixOrAtHome) {
    const QByteArray oldHome = qgetenv("HOME"), oldPrefix = qgetenv("WINEPREFIX");
    const std::string home = PathIn("home"), prefix = PathIn("prefix");
    const std::string gameFolder = prefix + "/drive_c/Program Files/Brannox/Bin";
    std::filesystem::create_directories(home);
    qputenv("HOME", QByteArray::fromStdString(home));
    qputenv("WINEPREFIX", QByteArray::fromStdString(prefix));

    prompts.AnswerFile(std::nullopt);
    Dlg().OnOpenBin();
    std::filesystem::create_directories(gameFolder);
    prompts.AnswerFile(std::nullopt);
    Dlg().OnOpenBin();

    // The variables belong to the whole process, so they are put back before the first assert,
    // which could otherwise return early and leave later tests with this test's folders.
    qputenv("HOME", oldHome);
    qputenv("WINEPREFIX", oldPrefix);
    ASSERT_EQ(prompts.fileDialogs.size(), 2u);
    EXPECT_EQ(prompts.fileDialogs[0].request.initialName, home + "/MurvoEnglish.bin");
    EXPECT_EQ(prompts.fileDialogs[1].request.initialName, gameFolder + "/MurvoEnglish.bin");
    EXPECT_TRUE(prompts.messages.empty()) << "a cancelled dialog ends the command quietly";
}

TEST_F(FileCommandsTest, SavedNameGetsItsExtensionUnlessItEndsInItInAnyCase) {
    struct Case {
        int command;
        std::string chosen;
        std::string written;
    };
    // The extension counts only as a full ending with its dot: "list.text" and "listtxt" both get
    // ".txt" added, while "list.tXt" stays as typed. Another format's extension is kept and added
    // to, so "Murvo.txt" saved as a game file becomes "Murvo.txt.bin".
    const Case cases[] = {
        {ids::kSaveTxt, "list", "list.txt"},
        {ids::kSaveTxt, "list.TXT", "list.TXT"},
        {ids::kSaveTxt, "list.tXt", "list.tXt"},
        {ids::kSaveTxt, "list.text", "list.text.txt"},
        {ids::kSaveTxt, "listtxt", "listtxt.txt"},
        {ids::kSaveBin, "MurvoList", "MurvoList.bin"},
        {ids::kSaveBin, "MurvoList.BiN", "MurvoList.BiN"},
        {ids::kSaveBin, "Murvo.txt", "Murvo.txt.bin"},
    };
    Load(kRows);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        Run(c.command, PathIn(c.chosen));
        EXPECT_TRUE(Exists(PathIn(c.written)));
        // When an extension was added, nothing may be left under the name as typed, or one save
        // would have produced two files.
        if (c.written != c.chosen) {
            EXPECT_FALSE(Exists(PathIn(c.chosen)));
        }
    }
    EXPECT_EQ(ReadBytes(PathIn("list.txt")), LinePairBytes(kRows));
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(FileCommandsTest, AddedExtensionNamingAnExistingFileAsksBeforeReplacingIt) {
    Load(kRows);
    const std::string existing = PathIn("list.txt");
    WriteBytes(existing, "keep me");

    // The save dialog was answered with "list", which does not exist, so a question about
    // replacing "list.txt" can only come from the command after it has added the extension. Cancel
    // must leave the old bytes, and OK must replace them.
    prompts.AnswerMessage(IDCANCEL);
    SaveTxt(PathIn("list"));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(Contains(prompts.messages[0].text, existing));
    EXPECT_EQ(ReadBytes(existing), "keep me");

    prompts.AnswerMessage(IDOK);
    SaveTxt(PathIn("list"));
    EXPECT_EQ(ReadBytes(existing), LinePairBytes(kRows));
}

TEST_F(FileCommandsTest, EmptyTableSavesAsAnEmptyFile) {
    const std::string target = PathIn("empty.txt");
    SaveTxt(target);
    ASSERT_TRUE(Exists(target));
    // An empty table is a valid file of zero bytes, not a refused save, and opening it gives a
    // table with no rows.
    EXPECT_EQ(ReadBytes(target), "");

    OpenTxt(target);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(CountLabel(), "0");
    // An empty table must still leave the list, the search, the buttons and the boxes usable, so
    // that a first entry can be added.
    for (int id : {ids::kList, ids::kSearch, ids::kDelete, ids::kAdd, ids::kIdBox, ids::kValueBox})
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_FALSE(Exists(Dlg().Work().Path()));
}

TEST_F(FileCommandsTest, ProgressRunsOverTwiceTheEntryCountInOrder) {
    std::vector<Row> rows;
    for (int i = 0; i < 40; ++i) rows.push_back({"id" + std::to_string(i), "value" + std::to_string(i)});
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
    std::vector<std::uint32_t> positions;
    bool windowShown = false;
    CProgressCtrl& progress = Dlg().m_loadingDlg.m_progress;
    // Both observers hold references to locals of this test, while the progress control belongs to
    // the dialog. They are therefore replaced with empty ones before the test returns.
    progress.SetRangeObserver([&](std::uint32_t lower, std::uint32_t upper) { ranges.emplace_back(lower, upper); });
    progress.SetPositionObserver([&](std::uint32_t position) {
        positions.push_back(position);
        windowShown = windowShown || (Dlg().m_loadingDlg.Window() && Dlg().m_loadingDlg.Window()->isVisible());
        // For a picture mid-load, a pause lets the bar draw the next position.
        const char* shots = std::getenv("MURVO_SHOTS");
        if (shots && position == 59) QThread::msleep(20);
        if (shots && position == 61 && Dlg().m_loadingDlg.Window()) {
            Dlg().m_loadingDlg.Window()->grab().save(QString(shots) + "/loading.png");
            Dlg().Window()->grab().save(QString(shots) + "/main-during-load.png");
        }
    });

    // The second load shows that the range and the positions start again from zero and that a new
    // window comes up, not just that the first load worked.
    for (int load = 0; load < 2; ++load) {
        positions.clear();
        Load(rows);
        // Forty rows make 80 steps, reported as 0 to 79. The upper end of the range, 80, is not
        // itself reported as a position.
        std::vector<std::uint32_t> expected(80);
        for (std::uint32_t i = 0; i < 80; ++i) expected[i] = i;
        EXPECT_EQ(positions, expected);
        EXPECT_TRUE(windowShown);
        EXPECT_EQ(Dlg().m_loadingDlg.Window(), nullptr) << "no Loading window stays after a load";
        // The flag is cleared so that the second load has to show its own window and cannot pass
        // on what the first one left.
        windowShown = false;
    }
    EXPECT_EQ(ranges, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 80}, {0, 80}}));
    progress.SetRangeObserver({});
    progress.SetPositionObserver({});
}

// Rows enough for a load that a test can pause in the middle of.
std::vector<Row> ManyRows(int count) {
    std::vector<Row> rows;
    for (int i = 0; i < count; ++i) rows.push_back({"id" + std::to_string(i), "value" + std::to_string(i)});
    return rows;
}

// How full a bar was each time it was drawn.
class BarPaints : public QObject {
public:
    // A null bar is accepted and simply not watched. The shares then stay empty, which the test
    // using this class reports as a failure.
    void Watch(QProgressBar* bar) {
        if (bar) bar->installEventFilter(this);
    }
    std::vector<double> shares;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        // Only a paint reaches a bar that is whole: other events come while it is destroyed.
        if (event->type() != QEvent::Paint) return false;
        const auto* bar = static_cast<QProgressBar*>(object);
        // A bar whose ends are equal would mean a division by zero, so it is not recorded.
        // QProgressBar holds a value below its minimum after a reset; the clamp turns that into a
        // share of 0 instead of a negative one.
        if (bar->maximum() > bar->minimum())
            shares.push_back(double(std::max(bar->value(), bar->minimum()) - bar->minimum()) /
                             (bar->maximum() - bar->minimum()));
        // Returning false passes the event on, so the bar still draws itself; the filter only
        // looks.
        return false;
    }
};

TEST_F(FileCommandsTest, AnOpenShowsOneLoadingWindowFromTheFirstByteReadToTheLastRow) {
    const std::vector<Row> rows = ManyRows(30);
    struct Case {
        const char* road;
        int command;
        std::string path;
        std::string bytes;
    };
    // The same rows go through both formats, so the two opens share every check below and differ
    // only in the command and in the number of bytes read.
    const Case cases[] = {
        {"game file", ids::kOpenBin, PathIn("MurvoMany.bin"), CanonicalGameFileBytes(rows)},
        {"text file", ids::kOpenTxt, PathIn("many.txt"), LinePairBytes(rows)},
    };
    CProgressCtrl& progress = Dlg().m_loadingDlg.m_progress;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        WriteBytes(c.path, c.bytes);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
        std::vector<std::uint32_t> positions;
        // QPointer turns null when its dialog is destroyed, so a second window that happened to
        // get the same address would not be taken for the first.
        QPointer<QDialog> window;
        bool oneWindowThroughout = true;
        bool workFileEmptyAtFirst = false;
        progress.SetRangeObserver([&](std::uint32_t lower, std::uint32_t upper) { ranges.emplace_back(lower, upper); });
        BarPaints paints;
        progress.SetPositionObserver([&](std::uint32_t position) {
            // The first position is the earliest moment at which the window and its bar can be
            // reached from here, so the window, the state of the work file and the paint filter
            // are all taken at this point.
            if (positions.empty()) {
                window = Dlg().m_loadingDlg.Window();
                workFileEmptyAtFirst = ReadBytes(Dlg().Work().Path()).empty();
                paints.Watch(progress.Bar());
            }
            positions.push_back(position);
            oneWindowThroughout =
                oneWindowThroughout && window && window == Dlg().m_loadingDlg.Window() && window->isVisible();
        });

        Run(c.command, c.path);
        // The observers refer to variables of this loop pass, so they are detached before the pass
        // ends and before the checks run.
        progress.SetRangeObserver({});
        progress.SetPositionObserver({});

        EXPECT_EQ(Rows(), rows);
        EXPECT_TRUE(workFileEmptyAtFirst) << "the window is up before the first byte is read";
        EXPECT_TRUE(oneWindowThroughout) << "one window, shown from the first step to the last";
        EXPECT_EQ(Dlg().m_loadingDlg.Window(), nullptr);
        // The bar runs over the file's bytes as they are read, then over the load's steps.
        const auto size = static_cast<std::uint32_t>(c.bytes.size());
        const std::uint32_t steps = 2 * static_cast<std::uint32_t>(rows.size());
        // One open sets the range twice: first the size of the file in bytes, then two steps for
        // each row, here 0 to 60 for 30 rows.
        EXPECT_EQ(ranges, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, size}, {0, steps}}));
        // This must hold before the split below: taking the steps off the end of a shorter list
        // would step outside it, and front and back need at least one read position.
        ASSERT_GT(positions.size(), steps);
        // The list is cut from its end, because the number of load steps is known while the number
        // of read reports depends on how the file is read. The last 60 entries must be 0 to 59,
        // and all before them belong to reading.
        const std::vector<std::uint32_t> read(positions.begin(), positions.end() - steps);
        EXPECT_EQ(read.front(), 0u);
        EXPECT_EQ(read.back(), size);
        EXPECT_TRUE(std::is_sorted(read.begin(), read.end()));
        std::vector<std::uint32_t> loadSteps(steps);
        std::iota(loadSteps.begin(), loadSteps.end(), 0u);
        EXPECT_EQ(std::vector<std::uint32_t>(positions.end() - steps, positions.end()), loadSteps);
        // On screen the bar only grows, across the step from reading to loading too.
        ASSERT_FALSE(paints.shares.empty());
        EXPECT_TRUE(std::is_sorted(paints.shares.begin(), paints.shares.end()));
        // For 60 steps the last drawn share must be at least 59/60, about 0.983. The small
        // allowance covers the rounding of a bar that holds whole numbers.
        EXPECT_GE(paints.shares.back(), double(steps - 1) / steps - 1e-4) << "the last step is drawn";
    }
}

// Counts the paint events of the main window and of the Loading window.
class PaintCounter : public QObject {
public:
    // A filter on the application sees the events of its widgets, including those of a Loading
    // window created later, so that window need not be known in advance.
    explicit PaintCounter(QWidget* mainWindow) : mainWindow_(mainWindow) { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }

    int mainPaints = 0;
    int loadingPaints = 0;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        // Qt also sends paint events to objects that are not widgets, such as native window
        // objects. The check must come first, because the cast on the next line is only valid for
        // a widget.
        if (event->type() != QEvent::Paint || !object->isWidgetType()) return false;
        // Paints of child widgets count for the window that contains them, so a redraw of just the
        // list or just the bar is seen too.
        const QWidget* window = static_cast<QWidget*>(object)->window();
        if (window == mainWindow_) ++mainPaints;
        // The Loading window is recognised by its object name, since each load makes a new one and
        // no pointer to it could be kept.
        if (window->objectName() == QLatin1String(CLoadingDialog::kWindowName)) ++loadingPaints;
        return false;
    }

private:
    // Only compared with other pointers; the counter does not own the window.
    QWidget* mainWindow_;
};

TEST_F(FileCommandsTest, WindowsThatChangeDuringALoadAreDrawnBeforeItEnds) {
    const std::vector<Row> rows = ManyRows(100);
    PaintCounter counter(Dlg().Window());
    int mainPaintsBefore = -1;
    int loadingPaintsBefore = -1;
    int mainPaintsDuring = 0;
    int loadingPaintsDuring = 0;
    CProgressCtrl& progress = Dlg().m_loadingDlg.m_progress;
    progress.SetPositionObserver([&](std::uint32_t position) {
        // A hundred rows give positions 0 to 199, so 100 is the middle. The update only marks the
        // main window as needing a paint, and the sleep handles no events, so any paint counted
        // afterwards comes from the load itself.
        if (position == 100) {
            mainPaintsBefore = counter.mainPaints;
            loadingPaintsBefore = counter.loadingPaints;
            Dlg().Window()->update();
            QThread::msleep(120);  // longer than the windows wait between two drawings
        }
        // Position 199 is the last one and is still inside the load. Taking the difference here
        // leaves out the paints that follow once the load has ended.
        if (position == 199) {
            mainPaintsDuring = counter.mainPaints - mainPaintsBefore;
            loadingPaintsDuring = counter.loadingPaints - loadingPaintsBefore;
        }
    });
    Load(rows);
    progress.SetPositionObserver({});
    EXPECT_EQ(Rows(), rows);
    EXPECT_GT(mainPaintsDuring, 0) << "the main window draws again in the middle of the load";
    EXPECT_GT(loadingPaintsDuring, 0);
}

// During a load nothing but drawing happens: a click and the search timer's command that come
// in the middle of it take their turn after it, in the table it brought.
TEST_F(FileCommandsTest, ACommandThatComesDuringALoadRunsAfterIt) {
    enum class Kind { kClick, kSearchCommand };
    const std::vector<Row> rows = ManyRows(200);
    // Row 3 exists in the old table of 10 rows as well as in the new one, so a click handled too
    // early would find something to select. Row 150 exists only in the new table, so the search
    // can succeed only there.
    constexpr int kClickedRow = 3;
    constexpr int kFoundRow = 150;
    for (const Kind kind : {Kind::kClick, Kind::kSearchCommand}) {
        SCOPED_TRACE(kind == Kind::kClick ? "click" : "search command");
        std::vector<Row> before = ManyRows(10);
        // The prefix makes the IDs of the two tables differ, so the ID box shows which table a
        // command ran in: "id3" for the new one, "old id3" for the old one.
        for (Row& row : before) row.id = "old " + row.id;
        Load(before);
        if (kind == Kind::kSearchCommand) {
            Dlg().SendCommand(ids::kSearch);
            Dlg().m_searchDlg.m_strFind = "id" + std::to_string(kFoundRow);
            Dlg().m_searchDlg.m_nTarget = 0;
            Dlg().m_searchDlg.m_nDirection = 0;
        }
        bool ranDuringTheLoad = false;
        CProgressCtrl& progress = Dlg().m_loadingDlg.m_progress;
        progress.SetPositionObserver([&](std::uint32_t position) {
            if (position == 100) {
                if (kind == Kind::kClick) {
                    QTableView* view = Dlg().m_list.View();
                    const QPoint cell = view->visualRect(view->model()->index(kClickedRow, 1)).center();
                    // Posting only queues the press and the release; sending them would run the
                    // click right here, in the middle of the load. Qt deletes a posted event after
                    // delivery, so each one must come from new.
                    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                        QCoreApplication::postEvent(view->viewport(),
                                                    new QMouseEvent(type, cell, view->viewport()->mapToGlobal(cell),
                                                                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
                } else {
                    Dlg().m_searchDlg.m_strCommand = "search";  // what Find Next does
                }
                QThread::msleep(120);  // the timer falls due; the windows draw at the next step
            }
            // A selected row or a filled ID box would mean that the click or the search ran early.
            // Earlier positions are left out because nothing has been queued before 100.
            if (position > 100)
                ranDuringTheLoad = ranDuringTheLoad || Dlg().Document().Current() != -1 || !Dlg().m_strID.empty();
        });
        Load(rows);
        progress.SetPositionObserver({});
        EXPECT_FALSE(ranDuringTheLoad);
        // Still no row is selected when Load returns. The queued command gets its turn only while
        // the checks below wait and let events through.
        EXPECT_EQ(Dlg().Document().Current(), -1);
        if (kind == Kind::kClick) {
            ASSERT_EVENTUALLY_EQ(Dlg().Document().Current(), kClickedRow);
            EXPECT_EQ(BoxBytes(ids::kIdBox), rows[kClickedRow].id);
        } else {
            ASSERT_EVENTUALLY_EQ(Dlg().Document().Current(), kFoundRow);
            EXPECT_EQ(BoxBytes(ids::kIdBox), rows[kFoundRow].id);
            // The search window was opened by this pass, so it is closed here instead of staying
            // open with its search still set.
            Dlg().m_searchDlg.DestroyWindow();
        }
    }
}

TEST_F(FileCommandsTest, UnloadableFilesLeaveTheTableAsItWasAndSayWhy) {
    struct Case {
        const char* what;
        std::string name;
        std::optional<std::string> bytes;  // nothing: the file does not exist
    };
    const Case cases[] = {
        {"line ends converted to LF", "unix.txt", std::string("id\nvalue\n")},
        {"typed name that does not exist", "missing.txt", std::nullopt},
    };
    // Loaded once, outside the loop: each refused open must leave these rows, so the next case
    // starts from the same table.
    Load(kRows);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = PathIn(c.name);
        if (c.bytes) WriteBytes(path, *c.bytes);
        // Clearing the list lets each case expect exactly one message at index 0.
        prompts.messages.clear();
        prompts.AnswerMessage(IDOK);
        OpenTxt(path);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_TRUE(Contains(prompts.messages[0].text, path)) << prompts.messages[0].text;
        EXPECT_EQ(prompts.messages[0].type & MB_ICON_MASK, MB_ICONERROR);
        EXPECT_EQ(Rows(), kRows);
        EXPECT_EQ(CountLabel(), "5");
    }
}

TEST_F(FileCommandsTest, BrokenGameFileLeavesTheTableAsItWasAndSaysWhy) {
    Load(kRows);
    const std::string path = PathIn("MurvoShort.bin");
    // The length is given because the text holds NULs that would end it early. Six bytes are half
    // of the three-word header that GameFileBytes writes, so the file ends before its sizes are
    // complete.
    WriteBytes(path, std::string("\x05\x00\x00\x00\x10\x00", 6));
    prompts.AnswerMessage(IDOK);
    OpenBin(path);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(Contains(prompts.messages[0].text, path)) << prompts.messages[0].text;
    EXPECT_EQ(Rows(), kRows);
}

TEST_F(FileCommandsTest, OddLineCountLoadsWithoutTheLastLineAndSaysSo) {
    const std::string path = PathIn("odd.txt");
    WriteBytes(path, "a\r\nb\r\nA\r\nB\r\nextra\r\n");
    prompts.AnswerMessage(IDOK);
    OpenTxt(path);
    EXPECT_EQ(Rows(), (std::vector<Row>{{"a", "A"}, {"b", "B"}}));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(Contains(prompts.messages[0].text, path));
    EXPECT_TRUE(Contains(prompts.messages[0].text, "last line"));
}

// The lone CR is counted as a line end, so the count is odd, yet no line is left out.
TEST_F(FileCommandsTest, LoneCrInAnIdLineIsNamedWhenOpened) {
    const std::string path = PathIn("lone.txt");
    WriteBytes(path, "a\rX\r\nb\r\nA\r\nB\r\n");
    prompts.AnswerMessage(IDOK);
    OpenTxt(path);
    EXPECT_EQ(Rows(), (std::vector<Row>{{"a\rX", "A"}, {"b", "B"}}));
    ASSERT_EQ(prompts.messages.size(), 1u);
    // Entries are counted from 1 in messages, and the CR is shown as a backslash and an r, so that
    // it can be seen and does not break the line.
    EXPECT_TRUE(Contains(prompts.messages[0].text, "entry 1 (ID \"a\\rX\"): its ID line holds a lone CR byte"))
        << prompts.messages[0].text;
    EXPECT_FALSE(Contains(prompts.messages[0].text, "last line")) << prompts.messages[0].text;
}

TEST_F(FileCommandsTest, StaleWorkFileDoesNotDisturbAnOpen) {
    // The leftover has four complete lines and would load as two valid entries, so an open that
    // read it or added to it would show up as wrong rows.
    WriteBytes(Dlg().Work().Path(), "left\r\nover\r\nfrom\r\na crash\r\n");
    const std::string path = PathIn("list.txt");
    WriteBytes(path, LinePairBytes(kRows));
    OpenTxt(path);
    EXPECT_EQ(Rows(), kRows);
}

// A save that cannot be written says so and leaves what was there.
TEST_F(FileCommandsTest, FailedSaveLeavesTheTargetAsItWasAndSaysSo) {
    Load(kRows);

    const std::string inMissingFolder = PathIn("gone/list.txt");
    prompts.AnswerMessage(IDOK);
    SaveTxt(inMissingFolder);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(Contains(prompts.messages[0].text, inMissingFolder)) << prompts.messages[0].text;
    EXPECT_EQ(prompts.messages[0].type & MB_ICON_MASK, MB_ICONERROR);
    EXPECT_FALSE(Exists(inMissingFolder));

    // A file size limit stands in for a full disk; it holds for every user.
    const std::string existing = PathIn("kept.txt");
    WriteBytes(existing, "old content");
    // A load leaves the table unmodified, so it is marked here; otherwise the last check could not
    // tell whether a failed save had cleared the mark.
    Dlg().Document().MarkModified();
    rlimit oldLimit{};
    getrlimit(RLIMIT_FSIZE, &oldLimit);
    rlimit small = oldLimit;
    // Sixteen bytes are fewer than the table needs. Only the soft limit is lowered, because a
    // process without privileges can raise that again but not a lowered hard limit.
    small.rlim_cur = 16;
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error that the
    // save can report.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    prompts.AnswerMessage(IDOK);
    setrlimit(RLIMIT_FSIZE, &small);
    SaveTxt(existing);
    // The limit applies to any file the process writes, so it is lifted straight after the save,
    // and before the signal gets its old handler back.
    setrlimit(RLIMIT_FSIZE, &oldLimit);
    signal(SIGXFSZ, oldHandler);
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[1].type & MB_ICON_MASK, MB_ICONERROR);
    EXPECT_EQ(ReadBytes(existing), "old content");
    EXPECT_TRUE(Dlg().Document().IsModified()) << "a failed save is not a save";
}

TEST_F(FileCommandsTest, ReadOnlyFolderLeavesTheTargetAsItWasAndSaysSo) {
    const std::string folder = PathIn("locked");
    std::filesystem::create_directories(folder);
    const std::string existing = folder + "/list.txt";
    WriteBytes(existing, "old content");
    // Read and search rights still let the file be found and read, but no name can be created,
    // replaced or removed in the folder. The file's own rights are not changed.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // The superuser is not held back by these bits, so the test asks the system whether the lock
    // works and skips itself if it does not.
    const bool enforced = access(folder.c_str(), W_OK) != 0;
    if (enforced) {
        Load(kRows);
        prompts.AnswerMessage(IDOK);
        SaveTxt(existing);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_TRUE(Contains(prompts.messages[0].text, existing)) << prompts.messages[0].text;
        EXPECT_EQ(ReadBytes(existing), "old content");
    }
    // The rights come back before the skip, which returns from the test, so that the folder's
    // content can be removed again.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    if (!enforced) GTEST_SKIP() << "this user writes into read-only folders";
}

// The guard before an open that would replace a changed table.
struct OpenGuardCase {
    // It becomes the last part of the test's name, so it must be unique in the list and made of
    // letters and digits.
    const char* name;
    bool modified;
    std::optional<int> answer;  // nothing: no question expected
    bool saveFirst;             // Save: the save dialog comes before the open dialog
    bool opened;
};

// The parameter comes through the interface class because the fixture already brings the test base
// class; TestWithParam would bring a second one.
class OpenGuardTest : public FileCommandsTest, public ::testing::WithParamInterface<OpenGuardCase> {};

TEST_P(OpenGuardTest, AsksOnlyWhenTheTableHasChanges) {
    const OpenGuardCase& c = GetParam();
    const std::vector<Row> other = {{"other", "table"}};
    const std::string path = PathIn("other.txt");
    WriteBytes(path, LinePairBytes(other));
    Load(kRows);
    if (c.modified) Dlg().Document().MarkModified();

    const std::string saved = PathIn("saved.txt");
    // Only the answers a case expects to be used are queued, in the order of the dialogs. For Save
    // that is the question, then the save dialog, then the open dialog; for Cancel it is the
    // question alone.
    if (c.answer) prompts.AnswerMessage(*c.answer);
    if (c.saveFirst) prompts.AnswerFile(saved);
    if (c.opened) prompts.AnswerFile(path);
    Dlg().SendCommand(ids::kOpenTxt);

    EXPECT_EQ(prompts.messages.size(), c.answer ? 1u : 0u);
    if (c.answer) {
        EXPECT_EQ(prompts.messages[0].type, MB_YESNOCANCEL | MB_ICONWARNING);
        EXPECT_EQ(prompts.messages[0].caption, platform::AfxGetAppName()) << "no caption of its own";
    }
    EXPECT_EQ(Rows(), c.opened ? other : kRows);
    if (c.saveFirst) {
        // The saved file must hold the old table, which shows that the save was finished before
        // the open replaced the rows.
        EXPECT_EQ(ReadBytes(saved), LinePairBytes(kRows));
    }
    if (c.opened) {
        EXPECT_FALSE(Dlg().Document().IsModified());
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, OpenGuardTest,
                         ::testing::Values(OpenGuardCase{"Unchanged", false, std::nullopt, false, true},
                                           OpenGuardCase{"Save", true, IDYES, true, true},
                                           OpenGuardCase{"Discard", true, IDNO, false, true},
                                           OpenGuardCase{"Cancel", true, IDCANCEL, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileCommandsTest, GuardAsksBeforeTheGameFileDialogToo) {
    Load(kRows);
    Dlg().Document().MarkModified();
    prompts.AnswerMessage(IDCANCEL);
    Dlg().SendCommand(ids::kOpenBin);
    EXPECT_EQ(prompts.messages.size(), 1u);
    // The question comes before the file dialog, so after Cancel the user is not asked for a file
    // at all.
    EXPECT_TRUE(prompts.fileDialogs.empty());
    EXPECT_EQ(Rows(), kRows);
}

TEST_F(FileCommandsTest, GuardSaveCancelledStaysWithTheTable) {
    Load(kRows);
    Dlg().Document().MarkModified();
    prompts.AnswerMessage(IDYES);
    // Yes to the question followed by a cancelled save dialog must call off the open as well;
    // going on would lose the changes the user asked to keep.
    prompts.AnswerFile(std::nullopt);
    Dlg().SendCommand(ids::kOpenTxt);
    EXPECT_EQ(prompts.fileDialogs.size(), 1u) << "only the save dialog";
    EXPECT_EQ(Rows(), kRows);
    EXPECT_TRUE(Dlg().Document().IsModified());
}

// Game files: little-endian words, then the entry table, the ID block and the Value block.
void PutWord(std::string& bytes, std::uint32_t word) {
    // The lowest byte goes first, so the word 12 is written as 0C 00 00 00.
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((word >> shift) & 0xFF);
}

struct Slot {
    std::string bytes;     // the slot as stored: the text, then its NULs
    std::uint32_t offset;  // as written in the entry table
};

// Both lists must have the same length, since one loop runs over them together. The block sizes
// are computed from the slots, but the offsets are written just as given, so a test can build a
// file whose offsets do not match its slots.
std::string GameFileBytes(const std::vector<Slot>& ids, const std::vector<Slot>& values) {
    std::string idBlock, valueBlock, bytes;
    for (const Slot& slot : ids) idBlock += slot.bytes;
    for (const Slot& slot : values) valueBlock += slot.bytes;
    PutWord(bytes, static_cast<std::uint32_t>(ids.size()));
    PutWord(bytes, static_cast<std::uint32_t>(idBlock.size()));
    PutWord(bytes, static_cast<std::uint32_t>(valueBlock.size()));
    for (std::size_t i = 0; i < ids.size(); ++i) {
        PutWord(bytes, ids[i].offset);
        PutWord(bytes, values[i].offset);
    }
    return bytes + idBlock + valueBlock;
}

// The question saves in the format the table came from: a game file opened is saved as one.
TEST_F(FileCommandsTest, GuardSavesInTheFormatTheTableCameFrom) {
    const std::string source = PathIn("MurvoOpened.bin");
    WriteBytes(source, CanonicalGameFileBytes(kRows));
    OpenBin(source);
    ASSERT_EQ(Rows(), kRows);
    Dlg().Document().MarkModified();

    const std::string saved = PathIn("MurvoSaved.bin");
    // The exit command raises the question here. The dialog at index 0 was the open, so index 1 is
    // the guard's save dialog, and its filter shows which format was chosen.
    prompts.AnswerMessage(IDYES);
    prompts.AnswerFile(saved);
    Dlg().SendCommand(ids::kExit);

    ASSERT_EQ(prompts.fileDialogs.size(), 2u);
    EXPECT_EQ(prompts.fileDialogs[1].request.filter, kGameFilter);
    EXPECT_EQ(ReadBytes(saved), CanonicalGameFileBytes(kRows));
    EXPECT_FALSE(Dlg().Document().IsModified());
}

TEST_F(FileCommandsTest, GameFileSavesBackToTheSameBytes) {
    const std::string source = PathIn("MurvoCanonical.bin");
    WriteBytes(source, CanonicalGameFileBytes(kRows));
    OpenBin(source);
    ASSERT_EQ(Rows(), kRows);

    const std::string target = PathIn("MurvoSaved.bin");
    SaveBin(target);
    ExpectSecondDialogSaves(kGameFilter);
    if (HasFatalFailure()) return;
    EXPECT_EQ(ReadBytes(target), ReadBytes(source));
    EXPECT_TRUE(prompts.messages.empty());

    // The sample file goes the same way, so the writer is also held to a file that the test's own
    // builder did not make. The save replaces the first target.
    OpenBin(MURVO_SAMPLE_BIN);
    SaveBin(target);
    EXPECT_EQ(ReadBytes(target), ReadBytes(MURVO_SAMPLE_BIN));
}

TEST_F(FileCommandsTest, GameFileWithPaddingAndStrayFirstOffsetsReopensTheSame) {
    // ID slots padded with extra NULs; the first record's offsets are not where the slots
    // begin, and readers take the first slots from the start of their blocks anyway.
    const std::string source = PathIn("MurvoPadded.bin");
    // The ID slots are 4, 2 and 10 bytes long and begin at 0, 4 and 6, while the first record says
    // 7. The value slots begin at 0, 6 and 7, while the first record says 3. The other offsets are
    // right.
    WriteBytes(source,
               GameFileBytes(
                   {{std::string("AB\0\0", 4), 7}, {std::string("x\0", 2), 4}, {std::string("long id\0\0\0", 10), 6}},
                   {{std::string("hello\0", 6), 3}, {std::string("\0", 1), 6}, {std::string("a\nb\0", 4), 7}}));
    const std::vector<Row> expected = {{"AB", "hello"}, {"x", ""}, {"long id", "a\nb"}};
    OpenBin(source);
    ASSERT_EQ(Rows(), expected);

    const std::string target = PathIn("MurvoCanonical.bin");
    SaveBin(target);
    // The save does not copy the source's layout: the padding goes and the offsets are worked out
    // anew, so the result equals the canonical bytes of the same rows.
    EXPECT_EQ(ReadBytes(target), CanonicalGameFileBytes(expected));
    OpenBin(target);
    EXPECT_EQ(Rows(), expected);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(FileCommandsTest, EditedTableSavedAsGameFileReopensEdited) {
    Load(kRows);
    ClickRow(0);
    Type(ids::kIdBox, "welcome");
    Type(ids::kValueBox, "Hi^there");
    Dlg().SendCommand(ids::kApply);
    // What Add and Delete leave behind: a row appended, a row removed, the count following.
    const int added = Dlg().Document().InsertItem(static_cast<int>(Dlg().Document().Count()), "added");
    Dlg().Document().SetItemText(added, 1, "new\nentry");
    // Removing row 1, the one with the empty ID, moves the later rows up by one. The new row's
    // text is set before this, while the index in added still points to it.
    Dlg().Document().DeleteItem(1);
    Dlg().Document().MarkModified();
    ASSERT_TRUE(Dlg().Document().IsModified());

    const std::string target = PathIn("MurvoEdited.bin");
    SaveBin(target);
    EXPECT_FALSE(Dlg().Document().IsModified()) << "a game file save is a save";
    const std::vector<Row> edited = {{"welcome", "Hi^there"}, kRows[2], kRows[3], kRows[4], {"added", "new\nentry"}};
    OpenBin(target);
    EXPECT_EQ(Rows(), edited);
}

TEST_F(FileCommandsTest, EntryTheGameFormatCannotHoldIsRefusedBeforeWriting) {
    std::vector<Row> rows = kRows;
    // Index 3 is entry 4 in the messages. A slot in a game file ends at its first NUL, so this ID
    // could not be read back whole, while a line of a text file can hold it.
    rows[3].id = std::string("bad\0id", 6);
    const std::string source = PathIn("nul.txt");
    WriteBytes(source, LinePairBytes(rows));
    // The open loads the file and warns that the entry cannot become a game file.
    prompts.AnswerMessage(IDOK);
    OpenTxt(source);
    ASSERT_EQ(Rows(), rows);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(Contains(prompts.messages[0].text, "entry 4 (ID \"bad\\0id\"): it cannot be saved as a game file"))
        << prompts.messages[0].text;
    EXPECT_EQ(prompts.messages[0].type & MB_ICON_MASK, MB_ICONWARNING);
    prompts.messages.clear();
    Dlg().Document().MarkModified();

    const std::string existing = PathIn("MurvoKept.bin");
    WriteBytes(existing, "old content");
    prompts.AnswerMessage(IDOK);
    SaveBin(existing);
    prompts.AnswerMessage(IDOK);
    // The first refused save has a target with old content and the second has none, so the checks
    // cover both keeping a file and not creating one.
    SaveBin(PathIn("MurvoNew.bin"));
    ASSERT_EQ(prompts.messages.size(), 2u);
    for (const AskedMessage& message : prompts.messages) {
        EXPECT_TRUE(Contains(message.text, "entry 4")) << message.text;
        EXPECT_EQ(message.type & MB_ICON_MASK, MB_ICONERROR);
    }
    EXPECT_EQ(ReadBytes(existing), "old content");
    EXPECT_FALSE(Exists(PathIn("MurvoNew.bin")));
    EXPECT_TRUE(Dlg().Document().IsModified());
}

TEST_F(FileCommandsTest, FileNamedAtStartOpensByItsExtension) {
    const std::string text = PathIn("list.txt");
    WriteBytes(text, LinePairBytes(kRows));
    Dlg().OpenFileAtStart(text);
    EXPECT_EQ(Rows(), kRows);

    // The capital letters show that the extension is recognised in any case. The rows must differ
    // from kRows, or a second open that did nothing would pass.
    const std::string game = PathIn("SAMPLE.BIN");
    std::filesystem::copy_file(MURVO_SAMPLE_BIN, game);
    Dlg().OpenFileAtStart(game);
    EXPECT_GT(Rows().size(), 0u);
    EXPECT_NE(Rows(), kRows);

    prompts.AnswerMessage(IDOK);
    Dlg().OpenFileAtStart(PathIn("nothing.txt"));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(Contains(prompts.messages[0].text, PathIn("nothing.txt")));
    EXPECT_TRUE(prompts.fileDialogs.empty());
}

TEST_F(FileCommandsTest, ProgramOpensTheFileNamedOnItsCommandLineOnceItsWindowIsUp) {
    const std::string path = PathIn("list.txt");
    WriteBytes(path, LinePairBytes(kRows));
    bool sawLoadedWindow = false;
    QTimer poll;
    // InitInstance does not return until its window closes, so the test can act only from timers
    // that run in that window's event loop. Until the window is up there is no modal widget, and
    // the poll simply tries again.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* window = QApplication::activeModalWidget();
        if (!window) return;
        for (const QLabel* label : window->findChildren<QLabel*>())
            if (label->text() == QString::number(kRows.size())) sawLoadedWindow = true;
        // Escape closes the window and lets InitInstance return. It is sent only after a label has
        // shown the row count, so the file is known to be loaded by then.
        if (sawLoadedWindow) QTest::keyClick(window, Qt::Key_Escape);
    });
    poll.start(10);
    QTimer giveUp;  // ends the program should the file never show
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] {
        if (QWidget* window = QApplication::activeModalWidget()) QTest::keyClick(window, Qt::Key_Escape);
    });
    // After five seconds the window is closed anyway, and the flag still being false makes the
    // test fail instead of hang.
    giveUp.start(5000);
    EXPECT_EQ(CStringTableApp().InitInstance(path), 0);
    EXPECT_TRUE(sawLoadedWindow);
    EXPECT_TRUE(prompts.fileDialogs.empty());
}

}  // namespace

// Two tables joined into one game file open as the first, with one warning of the rest.
TEST_F(FileCommandsTest, OpeningAGameFileWithBytesAfterItsValueBlockWarnsOnce) {
    const std::vector<Row> rows = {{"A", "first"}, {"B", "second"}};
    const std::string game = CanonicalGameFileBytes(rows);
    const std::string path = PathIn("MurvoJoined.bin");
    WriteBytes(path, game + CanonicalGameFileBytes({{"C", "third"}}));
    prompts.AnswerMessage(IDOK);
    OpenBin(path);
    EXPECT_EQ(Rows(), rows);
    ASSERT_EQ(prompts.messages.size(), 1u);
    // The whole text is compared, so any second warning in the same message would fail the test.
    // The number of bytes left over is the full size of the second table's file.
    EXPECT_EQ(prompts.messages[0].text, path + " was opened, but:\n\n- " +
                                            std::to_string(CanonicalGameFileBytes({{"C", "third"}}).size()) +
                                            " bytes after the Value block are not part of the table.");
    // The next open, of a file without them, says nothing.
    WriteBytes(path, game);
    OpenBin(path);
    // The count is still the one from the first open, so the warning does not carry over to a file
    // without extra bytes.
    EXPECT_EQ(prompts.messages.size(), 1u);
}
