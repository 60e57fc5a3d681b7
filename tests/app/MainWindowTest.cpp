// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: its state at start, the editing cycle, the menu's small items and the
// ways out with the unsaved-changes guard.
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>

#include "Eventually.h"
#include "GameTableFile.h"
#include "Keyboard.h"
#include "MainWindowFixture.h"
#include "ShotsFolder.h"
#include "StringTableApp.h"

namespace {

// Drives the real main window through commands, mouse clicks and key presses, then checks the
// controls, the rows and what was saved. Each test gets a window of its own from the fixture's
// SetUp, usually fills it from kRows, and acts on it as a user would. Answers to message boxes and
// file dialogs have to be scripted before the action that raises them, and TearDown fails a test
// that leaves one unused. The cases that differ only in the road taken or the answer given come
// from tables, one test instance for each entry.
const std::vector<Row> kRows = {
    {"alpha", "first value"},
    {"beta", "second\nvalue"},
    {"gamma", ""},
};

class MainWindowTest : public MainWindowFixture {
protected:
    // Read through the "text" property, so the helper need not know which widget class shows the
    // count.
    std::string CountLabel() { return Dlg().GetDlgItem(ids::kCountLabel)->property("text").toString().toStdString(); }
    // Ended by EndDialog: the window is hidden or gone.
    bool WindowEnded() { return Dlg().Window() == nullptr || !Dlg().Window()->isVisible(); }
};

constexpr int kButtonsAndBoxes[] = {ids::kList,  ids::kSearch,   ids::kDelete,   ids::kAdd,
                                    ids::kIdBox, ids::kAdvanced, ids::kValueBox, ids::kApply};

TEST_F(MainWindowTest, StartsEmptyWithEveryControlButTheLabelsDisabled) {
    for (int id : kButtonsAndBoxes) EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_EQ(CountLabel(), "0");
    EXPECT_EQ(Box(ids::kIdBox)->text(), "");
    EXPECT_EQ(Box(ids::kValueBox)->text(), "");
    // -1 stands for no current entry; clicking a row or a search replaces it with a row index.
    EXPECT_EQ(Dlg().Document().Current(), -1);
    EXPECT_FALSE(Dlg().Document().IsModified());

    QTableView* view = Dlg().m_list.View();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->model()->headerData(0, Qt::Horizontal).toString(), "ID");
    EXPECT_EQ(view->model()->headerData(1, Qt::Horizontal).toString(), "Value");
    EXPECT_EQ(view->horizontalHeader()->sectionSize(0), 150);
    EXPECT_EQ(view->horizontalHeader()->sectionSize(1), 315);
    EXPECT_EQ(Dlg().m_list.GetExtendedStyle(), 0x875u);
    EXPECT_FALSE(Dlg().Window()->windowIcon().isNull());
}

TEST_F(MainWindowTest, WorkFileSitsInAFolderOfItsOwn) {
    const std::filesystem::path workFile = Dlg().Work().Path();
    EXPECT_EQ(workFile.filename(), "temp.txt");
    // Two steps up from temp.txt must give the folder that SetUp handed over, so the work file
    // lies exactly one level below it and not directly in it.
    EXPECT_EQ(workFile.parent_path().parent_path(), Folder()) << "under the test's own folder";
    EXPECT_TRUE(std::filesystem::is_directory(workFile.parent_path()));
    ASSERT_FALSE(CStringTableApp::ExeDir().empty());
    EXPECT_EQ(CStringTableApp::ExeDir().back(), '/');
    // rfind with position 0 can match only at the very start, so this is a prefix test: 0 if the
    // path begins with the folder, npos otherwise.
    EXPECT_EQ(CStringTableApp::ExePath().rfind(CStringTableApp::ExeDir(), 0), 0u);
}

TEST_F(MainWindowTest, LoadEnablesTheListAndItsCommandsButNotAdvancedOrApply) {
    Load(kRows);
    for (int id : {ids::kList, ids::kSearch, ids::kDelete, ids::kAdd, ids::kIdBox, ids::kValueBox})
        EXPECT_TRUE(Enabled(id)) << id;
    // A load makes no row current and leaves the boxes unchanged, so Advanced has no entry to edit
    // and Apply has no difference to write.
    EXPECT_FALSE(Enabled(ids::kAdvanced));
    EXPECT_FALSE(Enabled(ids::kApply));
    EXPECT_EQ(CountLabel(), "3");
    // The bare line feed in beta's Value and gamma's empty Value must both come through: in the
    // work file each text ends with CR LF, and a lone LF is part of the text.
    EXPECT_EQ(Rows(), kRows);
}

TEST_F(MainWindowTest, ClickedRowFillsTheBoxesAndApplyFollowsTheEdits) {
    Load(kRows);
    ClickRow(1);
    EXPECT_EQ(Dlg().Document().Current(), 1);
    EXPECT_EQ(Box(ids::kIdBox)->text(), "beta");
    EXPECT_EQ(Box(ids::kValueBox)->text(), "second\nvalue");
    EXPECT_TRUE(Enabled(ids::kAdvanced));
    EXPECT_FALSE(Enabled(ids::kApply));

    // Comparison is exact: one letter's case is a change, and typing it back is none.
    for (int box : {ids::kIdBox, ids::kValueBox}) {
        // Adds the box's ID to a failure's message, which otherwise would not tell which turn of
        // the loop failed.
        SCOPED_TRACE(box);
        const QString original = Box(box)->text();
        QString changed = original;
        // "beta" becomes "Beta" and "second\nvalue" becomes "Second\nvalue". The row's texts must
        // start with a lower-case letter, or nothing changes here and the check that Apply turns
        // on fails.
        changed[0] = changed[0].toUpper();
        Type(box, changed);
        EXPECT_TRUE(Enabled(ids::kApply));
        Type(box, original);
        EXPECT_FALSE(Enabled(ids::kApply));
    }

    Type(ids::kIdBox, "Beta");
    // fromLatin1 makes the single character U+00E9 of this byte, and the row is expected to hold
    // the single byte E9 again, not the two bytes UTF-8 would need.
    Type(ids::kValueBox, QString::fromLatin1("new \xE9 value"));
    Dlg().SendCommand(ids::kApply);
    EXPECT_EQ(Rows()[1], (Row{"Beta", "new \xE9 value"}));
    EXPECT_EQ(Rows()[0], kRows[0]);
    // The boxes match the row again by now, so an enabled Apply does not prove that an edit is
    // still waiting.
    EXPECT_TRUE(Enabled(ids::kApply)) << "Apply stays enabled after applying";
    EXPECT_TRUE(Dlg().Document().IsModified());
    EXPECT_EQ(CountLabel(), "3");
}

TEST_F(MainWindowTest, AClickOnALongRowFillsTheBoxesWithItsWholeTexts) {
    Load(kRows);
    // A megabyte of every byte value the line-pair format holds in a Value, in the ID too.
    std::string text(std::size_t{1} << 20, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The 1,048,576 bytes hold the run 0 to 255 exactly 4,096 times, NUL included. At offsets
        // 13, 269 and so on the CR is replaced by LF.
        text[i] = static_cast<char>(i % 256);
        if (text[i] == '\r') text[i] = '\n';
    }
    // 70,000 bytes are more than a 16-bit length can count, so an ID cut at 65,535 would be
    // noticed.
    const std::string id = text.substr(0, 70000);
    ASSERT_TRUE(Dlg().Document().SetItemText(1, murvo::StringTable::kIdColumn, id));
    ASSERT_TRUE(Dlg().Document().SetItemText(1, murvo::StringTable::kValueColumn, text));

    ClickRow(1);
    SaveShot(Dlg().Window(), "long-row.png");
    EXPECT_EQ(Dlg().Document().Current(), 1);
    // Compared inside EXPECT_TRUE, so a failure prints the short message and not both long texts,
    // as EXPECT_EQ would.
    EXPECT_TRUE(BoxBytes(ids::kIdBox) == id) << "the ID box holds the whole ID";
    EXPECT_TRUE(BoxBytes(ids::kValueBox) == text) << "the Value box holds the whole Value";
    EXPECT_FALSE(Enabled(ids::kApply)) << "the boxes equal the row";
    // Sent as a command although the button is off. Whatever Apply writes back from the boxes must
    // leave both texts the same, byte for byte.
    Dlg().SendCommand(ids::kApply);
    EXPECT_TRUE(Dlg().m_list.GetItemText(1, murvo::StringTable::kValueColumn) == text);
    EXPECT_TRUE(Dlg().m_list.GetItemText(1, murvo::StringTable::kIdColumn) == id);
}

TEST_F(MainWindowTest, ClickOverwritesEditsNotApplied) {
    Load(kRows);
    ClickRow(0);
    Type(ids::kIdBox, "never applied");
    ASSERT_TRUE(Enabled(ids::kApply));
    // Row 2 has an empty Value, so this click also shows that an empty text replaces what the box
    // held before.
    ClickRow(2);
    EXPECT_EQ(Box(ids::kIdBox)->text(), "gamma");
    EXPECT_EQ(Box(ids::kValueBox)->text(), "");
    EXPECT_FALSE(Enabled(ids::kApply));
    EXPECT_EQ(Rows(), kRows);
    EXPECT_FALSE(Dlg().Document().IsModified());
}

TEST_F(MainWindowTest, ApplyWithoutATakenEntryChangesNoRow) {
    Load(kRows);
    ASSERT_EQ(Dlg().Document().Current(), -1);
    Type(ids::kIdBox, "x");
    // Typing turns the button on even with no row taken, so the command itself has to cope with a
    // current entry of -1.
    EXPECT_TRUE(Enabled(ids::kApply));
    Dlg().SendCommand(ids::kApply);
    EXPECT_EQ(Rows(), kRows);
    EXPECT_FALSE(Dlg().Document().IsModified()) << "nothing changed, so nothing to save";
}

// Each road a table comes in by.
enum class Road { OpenTxt, OpenBin, NamedAtStart };

struct LoadRoadCase {
    const char* name;
    Road road;
};

// GoogleTest finds this by argument-dependent lookup and names the case in its output instead of
// dumping its bytes, so it must stay in the namespace of LoadRoadCase.
void PrintTo(const LoadRoadCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only GetParam() to a fixture that already derives from Test;
// TestWithParam would bring in a second Test base.
class LoadRoadTest : public MainWindowTest, public ::testing::WithParamInterface<LoadRoadCase> {
protected:
    void LoadBy(Road road, const std::vector<Row>& rows, const std::string& name) {
        murvo::StringTable table;
        // Inserting at GetItemCount() appends, and the index that InsertItem returns is the row
        // whose Value, column 1, is then set.
        for (const Row& row : rows) table.SetItemText(table.InsertItem(table.GetItemCount(), row.id), 1, row.value);
        const std::string path = PathIn(name + (road == Road::OpenBin ? ".bin" : ".txt"));
        if (road == Road::OpenBin)
            ASSERT_TRUE(murvo::WriteGameTableFile(path, table, static_cast<std::uint32_t>(rows.size())).ok());
        else WriteBytes(path, LinePairBytes(rows));
        if (road == Road::NamedAtStart) {
            // This road names the file directly and returns before an answer is scripted; with no
            // file dialog to use it up, that answer would fail TearDown.
            Dlg().OpenFileAtStart(path);
            return;
        }
        prompts.AnswerFile(path);
        Dlg().SendCommand(road == Road::OpenBin ? ids::kOpenBin : ids::kOpenTxt);
    }
};

TEST_P(LoadRoadTest, ALoadLeavesNoCurrentEntry) {
    const std::vector<Row> next = {{"one", "uno"}, {"two", "dos"}};
    LoadBy(GetParam().road, kRows, "first");
    // Row 1 exists in the second table too, so an index kept by mistake would point at a real row,
    // "two", and the Apply below would overwrite it.
    ClickRow(1);
    Type(ids::kValueBox, "typed, not applied");

    LoadBy(GetParam().road, next, "second");

    ASSERT_EQ(Rows(), next);
    EXPECT_EQ(Dlg().Document().Current(), -1);
    EXPECT_EQ(Box(ids::kIdBox)->text(), "");
    EXPECT_EQ(Box(ids::kValueBox)->text(), "");
    EXPECT_FALSE(Enabled(ids::kApply));
    EXPECT_FALSE(Enabled(ids::kAdvanced));
    SaveShot(Dlg().Window(), "after-load.png");
    // Apply has no entry to write to; a search starts as from no entry.
    Type(ids::kIdBox, "x");
    Dlg().SendCommand(ids::kApply);
    EXPECT_EQ(Rows(), next);
    Dlg().FindNext();
    // Starting from -1, the search is expected to take row 1, not row 0, and to fill the boxes, so
    // "two" replaces the "x" typed above.
    EXPECT_EQ(Dlg().Document().Current(), 1);
    EXPECT_EQ(BoxBytes(ids::kIdBox), "two");
}

const LoadRoadCase kLoadRoads[] = {
    {"OpenTxt", Road::OpenTxt},
    {"OpenBin", Road::OpenBin},
    {"NamedAtStart", Road::NamedAtStart},
};

// The entry's name becomes the end of the test's name, as in
// Roads/LoadRoadTest.ALoadLeavesNoCurrentEntry/OpenBin. GoogleTest wants these unique and without
// spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Roads, LoadRoadTest, ::testing::ValuesIn(kLoadRoads),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, ARefusedCharacterIsToldOnceAndTheNextKeysWork) {
    Load(kRows);
    ClickRow(0);
    Dlg().Window()->activateWindow();
    ASSERT_EVENTUALLY_EQ(QApplication::activeWindow(), Dlg().Window());
    Box(ids::kIdBox)->setFocus();
    // Puts the cursor at the end with nothing selected, so the keys typed later append to "alpha"
    // and do not replace it.
    Box(ids::kIdBox)->end(false);
    prompts.AnswerMessage(IDOK);
    TypeKeys(QString::fromUtf8("\u03A9"));
    ASSERT_EVENTUALLY_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(Box(ids::kIdBox)->text(), "alpha");
    EXPECT_FALSE(Enabled(ids::kApply));

    TypeKeys("XY");
    // Lets the event loop run for a moment, so a second message raised late would be counted by
    // the next check.
    QTest::qWait(20);
    EXPECT_EQ(prompts.messages.size(), 1u) << "the keys after a refusal raise nothing";
    EXPECT_EQ(Box(ids::kIdBox)->text(), "alphaXY");
    EXPECT_TRUE(Enabled(ids::kApply));
}

TEST_F(MainWindowTest, AboutShowsTheAboutBoxModallyAndReturns) {
    QString caption;
    // SendCommand does not return while the About box is open, so the work on the box is queued
    // first and runs inside the box's own event loop. Clicking OK there is what lets SendCommand
    // come back.
    QTimer::singleShot(0, [&] {
        QWidget* about = QApplication::activeModalWidget();
        ASSERT_NE(about, nullptr);
        caption = about->windowTitle();
        SaveShot(about, "about.png");
        for (QPushButton* button : about->findChildren<QPushButton*>())
            if (button->text() == "OK") button->click();
    });
    Dlg().SendCommand(ids::kAbout);
    EXPECT_EQ(caption, "About Brannox Text Editor");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(WindowEnded());
}

// Each way out, with and without changes, with each answer to the question.
enum class Way { Exit, Escape, CloseBox };
// SaveCancelled is Yes to the question followed by a cancelled save dialog; Cancel is the
// question's own button.
enum class Answer { NotAsked, Save, SaveCancelled, Discard, Cancel };

struct WayOutCase {
    const char* name;
    Way way;
    bool modified;
    Answer answer;
    bool ends;
};

class WayOutTest : public MainWindowTest, public ::testing::WithParamInterface<WayOutCase> {
protected:
    void TakeWayOut(Way way) {
        switch (way) {
        case Way::Exit: Dlg().SendCommand(ids::kExit); break;
        case Way::Escape:
            Dlg().Window()->activateWindow();
            // A key goes to the active window, so Escape has to wait for the activation; the
            // command and close() act on the window directly.
            ASSERT_EVENTUALLY_EQ(QApplication::activeWindow(), Dlg().Window());
            PressKey(Qt::Key_Escape);
            break;
        case Way::CloseBox: Dlg().Window()->close(); break;
        }
    }
};

TEST_P(WayOutTest, AsksOnlyWhenTheTableHasChanges) {
    const WayOutCase& c = GetParam();
    Load(kRows);
    // Sets only the modified flag and leaves the rows alone, which is why the file saved below
    // must equal the bytes of kRows.
    if (c.modified) Dlg().Document().MarkModified();
    const std::string saved = PathIn("saved.txt");
    switch (c.answer) {
    case Answer::NotAsked: break;
    case Answer::Save:
        prompts.AnswerMessage(IDYES);
        prompts.AnswerFile(saved);
        break;
    case Answer::SaveCancelled:
        prompts.AnswerMessage(IDYES);
        // No path stands for a cancelled save dialog. The changes are then still unsaved, so the
        // window has to stay open.
        prompts.AnswerFile(std::nullopt);
        break;
    case Answer::Discard: prompts.AnswerMessage(IDNO); break;
    case Answer::Cancel: prompts.AnswerMessage(IDCANCEL); break;
    }

    TakeWayOut(c.way);

    EXPECT_EQ(WindowEnded(), c.ends);
    // One question at most: after a cancelled save dialog the user is not asked a second time.
    ASSERT_EQ(prompts.messages.size(), c.answer == Answer::NotAsked ? 0u : 1u);
    if (!prompts.messages.empty()) {
        EXPECT_EQ(prompts.messages[0].type, MB_YESNOCANCEL | MB_ICONWARNING);
        EXPECT_EQ(prompts.messages[0].caption, platform::AfxGetAppName()) << "no caption of its own";
    }
    if (c.answer == Answer::Save) {
        EXPECT_EQ(ReadBytes(saved), LinePairBytes(kRows));
    }
}

// The fields are name, way, modified, answer and whether the window ends. An unchanged table ends
// without a question; a changed one stays open just for Cancel and SaveCancelled.
const WayOutCase kWaysOut[] = {
    {"ExitUnchanged", Way::Exit, false, Answer::NotAsked, true},
    {"ExitSave", Way::Exit, true, Answer::Save, true},
    {"ExitSaveCancelled", Way::Exit, true, Answer::SaveCancelled, false},
    {"ExitDiscard", Way::Exit, true, Answer::Discard, true},
    {"ExitCancel", Way::Exit, true, Answer::Cancel, false},
    {"EscapeUnchanged", Way::Escape, false, Answer::NotAsked, true},
    {"EscapeSave", Way::Escape, true, Answer::Save, true},
    {"EscapeDiscard", Way::Escape, true, Answer::Discard, true},
    {"EscapeCancel", Way::Escape, true, Answer::Cancel, false},
    {"CloseBoxUnchanged", Way::CloseBox, false, Answer::NotAsked, true},
    {"CloseBoxSave", Way::CloseBox, true, Answer::Save, true},
    {"CloseBoxDiscard", Way::CloseBox, true, Answer::Discard, true},
    {"CloseBoxCancel", Way::CloseBox, true, Answer::Cancel, false},
};

INSTANTIATE_TEST_SUITE_P(Ways, WayOutTest, ::testing::ValuesIn(kWaysOut),
                         [](const auto& info) { return std::string(info.param.name); });

// Escape after the menu was used from the keyboard while no control had the focus.
enum class MenuUse { FileNew, OpenTxt, About };

struct MenuEscapeCase {
    const char* name;
    MenuUse use;
    bool modified;
};

void PrintTo(const MenuEscapeCase& c, std::ostream* os) { *os << c.name; }

class MenuEscapeTest : public MainWindowTest, public ::testing::WithParamInterface<MenuEscapeCase> {};

TEST_P(MenuEscapeTest, EscapeThenTakesTheWayOut) {
    const MenuEscapeCase& c = GetParam();
    Dlg().Window()->activateWindow();
    ASSERT_EVENTUALLY_EQ(QApplication::activeWindow(), Dlg().Window());
    // This is the state the test is about, so no table may be loaded before this point: a load
    // enables controls that could then take the focus.
    ASSERT_EQ(QApplication::focusWidget(), nullptr) << "before a load no control takes the focus";
    QTimer closeAbout;  // OK in the About box, by its key, once it is up
    QObject::connect(&closeAbout, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // Passes over the main window, so Return reaches only a box that stands in front of it.
        if (modal && modal != Dlg().Window()) PressKey(Qt::Key_Return);
    });
    switch (c.use) {
    case MenuUse::FileNew:
        PressKey(Qt::Key_F, Qt::AltModifier);
        PressKey(Qt::Key_N);
        break;
    case MenuUse::OpenTxt:
        WriteBytes(PathIn("list.txt"), LinePairBytes(kRows));
        prompts.AnswerFile(PathIn("list.txt"));
        PressKey(Qt::Key_F, Qt::AltModifier);
        PressKey(Qt::Key_O);
        PressKey(Qt::Key_T);
        ASSERT_EQ(Rows(), kRows);
        break;
    case MenuUse::About:
        // Started before the keys, because the key that opens the About box does not return until
        // the box is closed. It is stopped afterwards so that no stray Return follows.
        closeAbout.start(10);
        PressKey(Qt::Key_H, Qt::AltModifier);
        PressKey(Qt::Key_A);
        closeAbout.stop();
        break;
    }
    // A menu still open would take the Escape for itself, and the window would stay.
    ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
    ASSERT_FALSE(WindowEnded());
    if (c.modified) {
        // Marked only after the menu command, so the one question counted at the end can come from
        // nothing but Escape.
        Dlg().Document().MarkModified();
        prompts.AnswerMessage(IDNO);
    }

    // The windows that came and went (Loading, About) handed the activation back.
    ASSERT_EVENTUALLY_EQ(QApplication::activeWindow(), Dlg().Window());
    PressKey(Qt::Key_Escape);

    EXPECT_TRUE(WindowEnded());
    EXPECT_EQ(prompts.messages.size(), c.modified ? 1u : 0u);
}

const MenuEscapeCase kMenuEscapes[] = {
    {"AfterFileNew", MenuUse::FileNew, false},
    {"AfterOpenTxt", MenuUse::OpenTxt, false},
    {"AfterOpenTxtAsksFirst", MenuUse::OpenTxt, true},
    {"AfterAbout", MenuUse::About, false},
};

INSTANTIATE_TEST_SUITE_P(Menus, MenuEscapeTest, ::testing::ValuesIn(kMenuEscapes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// Alt+V is both Advanced's mnemonic and the View menu's: the button takes it while it is on,
// the menu while it is off.
TEST_F(MainWindowTest, AltVPressesAdvancedAndAltWOpensTheViewMenuWhetherAdvancedIsOnOrNot) {
    Load({{"A", "x"}, {"B", "y"}});
    Dlg().Window()->activateWindow();
    ASSERT_EVENTUALLY_EQ(QApplication::activeWindow(), Dlg().Window());
    Dlg().m_list.View()->setFocus();
    const auto openViewMenu = [&] {
        PressKey(Qt::Key_W, Qt::AltModifier);
        ASSERT_EVENTUALLY(QApplication::activePopupWidget() != nullptr);
        // The ampersand makes W the menu's mnemonic, which leaves Alt+V to the Advanced button.
        EXPECT_EQ(qobject_cast<QMenu*>(QApplication::activePopupWidget())->title(), "Vie&w");
        PressKey(Qt::Key_Escape);
        // The first Escape closes the menu, but Qt's menu bar then keeps the keyboard; the second
        // one releases it. Without it the menu bar would still hold the keys that follow.
        PressKey(Qt::Key_Escape);
        ASSERT_EVENTUALLY(QApplication::activePopupWidget() == nullptr);
    };
    ASSERT_FALSE(Enabled(ids::kAdvanced));
    openViewMenu();

    ClickRow(1);
    ASSERT_TRUE(Enabled(ids::kAdvanced));
    openViewMenu();
    bool shown = false;
    QTimer closeWhenUp;
    QObject::connect(&closeWhenUp, &QTimer::timeout, [&] {
        QDialog* edit = Dlg().m_advancedDlg.Window();
        if (edit == nullptr || !edit->isVisible()) return;
        // Becomes true only if the dialog opened on the clicked row, whose ID is "B"; being merely
        // visible is not enough.
        shown = qobject_cast<widgets::ByteLineEdit*>(Dlg().m_advancedDlg.GetDlgItem(ids::kIdBox))->text() == "B";
        edit->reject();
    });
    // Has to run before Alt+V, since the dialog may hold up the key press until reject() ends it.
    closeWhenUp.start(10);
    PressKey(Qt::Key_V, Qt::AltModifier);
    ASSERT_EVENTUALLY(shown);
    // No menu was opened along the way, so the key went to the button alone.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}
