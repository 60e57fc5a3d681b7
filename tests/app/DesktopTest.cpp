// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as a desktop user drives it: keys, the title, recent files and remembered
// folders, drops, and the ends by the session or a signal that keep unsaved changes.
#include <unistd.h>

#include <functional>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <csignal>

#include "Eventually.h"
#include "FileTestSupport.h"
#include "FilterBar.h"
#include "GameTableFile.h"
#include "Keyboard.h"
#include "MainWindowFixture.h"
#include "Recovery.h"

// Qt's strings in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// The key tests compare these strings whole with the filter a file dialog was asked for; that is
// how they tell the text dialog from the game dialog.
constexpr const char* kTextFilter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*|";
constexpr const char* kGameFilter = "Brannox Text Files (Murvo*.bin)|Murvo*.bin|All Files (*.*)|*.*|";

// The ids are chosen for the tests: "al" occurs in rows 0 and 2 only, which gives the search keys
// two hits with a miss between them, and "beta" without its first letter is "eta".
const std::vector<Row> kRows = {
    {"alpha", "first"},
    {"beta", "second"},
    {"alps", "third"},
    {"gamma", "fourth"},
};

class DesktopTest : public MainWindowFixture {
protected:
    // Key presses depend on the active window, and activation may arrive later through the event
    // loop, so this waits for it. A failed ASSERT here leaves only this helper, not the calling
    // test.
    void Activate() {
        Dlg().Window()->activateWindow();
        ASSERT_EVENTUALLY_EQ(QApplication::activeWindow(), Dlg().Window());
    }
    // Opens `name` (a .txt or .bin in the test's folder, written with `rows`) through the menu's road.
    void OpenFile(const std::string& name, const std::vector<Row>& rows = kRows) {
        // The extension selects both the bytes written and the command used: .bin gives a game
        // file and OnOpenBin, anything else line pairs and OnOpenTxt. The file has to exist and
        // the answer has to be queued before the command, which takes the path from the prompts.
        // If the document has unsaved changes, the caller must queue an answer to that question
        // first.
        const std::string path = PathIn(name);
        WriteBytes(path, name.ends_with(".bin") ? CanonicalGameFileBytes(rows) : LinePairBytes(rows));
        prompts.AnswerFile(path);
        if (name.ends_with(".bin")) Dlg().OnOpenBin();
        else Dlg().OnOpenTxt();
        ASSERT_EQ(Rows(), rows);
    }
    // Changes entry `row` as the user does: click, type, Apply.
    void ChangeEntry(int row, const QString& id) {
        // The click brings the row into the boxes, and the typed id reaches the table only with
        // Apply. The document counts as modified afterwards.
        ClickRow(row);
        Type(ids::kIdBox, id);
        Dlg().SendCommand(ids::kApply);
    }
    // The title as the window system shows it, the unsaved mark put in.
    std::string ShownTitle() { return Dlg().Window()->windowHandle()->title().toStdString(); }
    // A window already destroyed and one merely hidden both count as ended; the null test comes
    // first so that isVisible() is never called on a null pointer.
    bool WindowEnded() { return Dlg().Window() == nullptr || !Dlg().Window()->isVisible(); }
    // The names of the recovery copies kept, the newest first.
    static std::vector<std::string> CopyNames() {
        std::vector<std::string> names;
        for (const recovery::Copy& copy : recovery::FindCopies()) names.push_back(copy.path.filename().string());
        return names;
    }
    // The QSettings object serves only to find out where the settings file lies; the search goes
    // over the file's raw bytes, so a mention under any key or section is found.
    static bool SharedSettingsMention(const std::string& words) {
        const QSettings store(QSettings::IniFormat, QSettings::UserScope, "murvoedit", "murvoedit");
        return ReadBytes(store.fileName().toStdString()).find(words) != std::string::npos;
    }
    // Drops the folders, so a full path and a bare name both give the bare name.
    static std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }
    // The texts of the items of File > Recent Files.
    QStringList RecentItems() {
        // Finds the submenu by its text within the first menu of the menu bar and writes a
        // separator as "-", so that one comparison covers items, order and separator. With no
        // recent file the result is the single item "&Clear Recent Files".
        QStringList items;
        QMenu* file = Dlg().MenuBar()->actions().first()->menu();
        for (QAction* action : file->actions())
            if (action->menu() && action->text() == "&Recent Files")
                for (QAction* item : action->menu()->actions())
                    items << (item->isSeparator() ? QString("-") : item->text());
        return items;
    }
    // Chooses item `number` of File > Recent Files as a click does.
    void ChooseRecentFile(int number) {
        // The space after the number keeps "&1 " from matching an item such as "&10 ". It returns
        // as soon as the item is triggered, because opening a file reorders the very menu these
        // loops walk through.
        QMenu* file = Dlg().MenuBar()->actions().first()->menu();
        for (QAction* action : file->actions())
            if (action->menu() && action->text() == "&Recent Files")
                for (QAction* item : action->menu()->actions())
                    if (item->text().startsWith("&" + QString::number(number) + " ")) return item->trigger();
        ADD_FAILURE() << "no recent file " << number;
    }
    // A file drop on `target`, as the window system delivers it (file managers add the names as
    // text); true when the drag was taken.
    bool Drop(QWidget* target, const std::string& path) { return Drop(target, QList<QUrl>{LocalUrl(path)}); }
    // Builds a file URL from the path, escaping what a URL can't hold as it stands.
    static QUrl LocalUrl(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)); }
    // Plays both halves of a drop. The drop event is sent only when the enter event was accepted,
    // as a widget that refuses the drag would never get it. The URLs are added as text too, since
    // a line edit would insert that text if nothing took the files first. The events hold only a
    // pointer to data, which therefore lives until both are delivered.
    bool Drop(QWidget* target, const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QStringList names;
        for (const QUrl& url : urls) names << url.toString();
        data.setText(names.join("\n"));
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }
};

// Each key of the window, pressed where the focus is, and what it must do.
enum class Effect { OpensGameDialog, OpensTextDialog, OpensSearch, AsksToDelete, EndsWindow, AsksAboutChanges };

// With modified set, a key that would open a dialog or end the window is expected to raise the
// question about changes instead.
struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int focus;  // the control with the focus, 0 for none
    bool modified;
    Effect effect;
};

// Joins the fixture's helpers with the parameter, so each key runs against a fresh window.
class KeyTest : public DesktopTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTest, RunsItsCommandFromWhereTheFocusIs) {
    const KeyCase& c = GetParam();
    OpenFile("list.txt");
    ClickRow(1);
    // Sets the flag without touching an entry, so the rows can still be compared with kRows.
    if (c.modified) Dlg().Document().MarkModified();
    Activate();
    // Comes after Activate, because only a control in the active window really gets the keyboard
    // focus.
    if (c.focus != 0) Dlg().GetDlgItem(c.focus)->setFocus();
    // Answers are queued before the key is pressed, as the prompts come up while it is being
    // handled. An empty optional cancels the file dialog, so the table stays as loaded. The
    // effects under default must raise no prompt and get no answer.
    switch (c.effect) {
    case Effect::OpensGameDialog:
    case Effect::OpensTextDialog: prompts.AnswerFile(std::nullopt); break;
    case Effect::AsksToDelete:
    case Effect::AsksAboutChanges: prompts.AnswerMessage(IDCANCEL); break;
    default: break;
    }
    // Opening list.txt has already recorded one file dialog, so the key is judged by the increase,
    // here from 1 to 2.
    const std::size_t dialogsBefore = prompts.fileDialogs.size();

    PressKey(c.key, c.modifiers);

    switch (c.effect) {
    case Effect::OpensGameDialog:
    case Effect::OpensTextDialog:
        ASSERT_EQ(prompts.fileDialogs.size(), dialogsBefore + 1);
        EXPECT_EQ(prompts.fileDialogs.back().request.filter,
                  c.effect == Effect::OpensGameDialog ? kGameFilter : kTextFilter);
        break;
    case Effect::OpensSearch:
        // The search window does not hold up the key press: it is still open when PressKey
        // returns, so the test has to destroy it itself.
        ASSERT_NE(Dlg().m_searchDlg.Window(), nullptr);
        EXPECT_TRUE(Dlg().m_searchDlg.Window()->isVisible());
        Dlg().m_searchDlg.DestroyWindow();
        break;
    case Effect::AsksToDelete:
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].caption, "Warning");
        EXPECT_EQ(Rows(), kRows) << "cancelled";
        break;
    case Effect::EndsWindow: EXPECT_TRUE(WindowEnded()); break;
    case Effect::AsksAboutChanges:
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].type, MB_YESNOCANCEL | MB_ICONWARNING);
        EXPECT_FALSE(WindowEnded()) << "cancelled";
        break;
    }
}

// CtrlOAsksFirst and CtrlQAsksFirst press the same keys as CtrlOInTheList and CtrlQ; the modified
// flag alone changes the outcome. Ctrl+O is tried from the list and from a text box, since a box
// could keep the key for itself.
const KeyCase kKeys[] = {
    {"CtrlOInTheList", Qt::Key_O, Qt::ControlModifier, ids::kList, false, Effect::OpensGameDialog},
    {"CtrlOInABox", Qt::Key_O, Qt::ControlModifier, ids::kValueBox, false, Effect::OpensGameDialog},
    {"CtrlShiftO", Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier, ids::kList, false, Effect::OpensTextDialog},
    {"CtrlOAsksFirst", Qt::Key_O, Qt::ControlModifier, ids::kList, true, Effect::AsksAboutChanges},
    {"CtrlF", Qt::Key_F, Qt::ControlModifier, ids::kIdBox, false, Effect::OpensSearch},
    {"DeleteInTheList", Qt::Key_Delete, Qt::NoModifier, ids::kList, false, Effect::AsksToDelete},
    {"CtrlQ", Qt::Key_Q, Qt::ControlModifier, ids::kList, false, Effect::EndsWindow},
    {"CtrlQAsksFirst", Qt::Key_Q, Qt::ControlModifier, ids::kIdBox, true, Effect::AsksAboutChanges},
};

// The name of each case becomes part of the test's name, so it must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Keys, KeyTest, ::testing::ValuesIn(kKeys),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopTest, DeleteInABoxDeletesTextNotEntries) {
    OpenFile("list.txt");
    ClickRow(1);
    Activate();
    Box(ids::kIdBox)->setFocus();
    // Delete removes the character after the cursor, so with the cursor at 0 "beta" becomes "eta".
    // The key must stay with the box and not reach the Delete command, which would have asked a
    // question.
    Box(ids::kIdBox)->setCursorPosition(0);
    PressKey(Qt::Key_Delete);
    EXPECT_EQ(Box(ids::kIdBox)->text(), "eta");
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(Rows(), kRows);
}

TEST_F(DesktopTest, AtStartWithNoControlFocusedTheOpenKeysWork) {
    Activate();
    // The precondition of the test: with no control focused, the shortcut must work from the
    // window alone.
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    // The file is written by hand and not through OpenFile, because here the key press itself has
    // to do the opening.
    WriteBytes(PathIn("list.txt"), LinePairBytes(kRows));
    prompts.AnswerFile(PathIn("list.txt"));
    PressKey(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Rows(), kRows);
    // This answer waits across the restart and is used by Ctrl+O in the new window. The recorded
    // dialogs also survive the restart, so the second one is at index 1.
    prompts.AnswerFile(std::nullopt);
    RestartWindow();
    Activate();
    PressKey(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(prompts.fileDialogs.size(), 2u);
    EXPECT_EQ(prompts.fileDialogs[1].request.filter, kGameFilter);
}

TEST_F(DesktopTest, KeysOfDisabledCommandsDoNothing) {
    // Before a load Search and Delete are disabled, and there is no current file to save to.
    Activate();
    // Three keys in a row, none of which may open a window or raise a prompt. F3 counts here too,
    // although after a load it would open the search window.
    PressKey(Qt::Key_F, Qt::ControlModifier);
    PressKey(Qt::Key_S, Qt::ControlModifier);
    PressKey(Qt::Key_F3);
    EXPECT_EQ(Dlg().m_searchDlg.Window(), nullptr);
    EXPECT_FALSE(Dlg().MenuItem(ids::kSaveCurrent)->isEnabled());
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(prompts.fileDialogs.empty());
}

TEST_F(DesktopTest, CtrlSSavesToTheCurrentFileInItsFormatWithoutADialog) {
    // Both formats go through the same window. The save at the end of the first pass clears the
    // modified flag, so opening the second file raises no question.
    for (const std::string name : {"list.txt", "MurvoList.bin"}) {
        SCOPED_TRACE(name);
        OpenFile(name);
        EXPECT_TRUE(Dlg().MenuItem(ids::kSaveCurrent)->isEnabled());
        ChangeEntry(0, "changed");
        ASSERT_TRUE(Dlg().Document().IsModified());
        Activate();
        Dlg().m_list.SetFocus();
        // Counted after OpenFile, which uses a dialog of its own.
        const std::size_t dialogs = prompts.fileDialogs.size();
        PressKey(Qt::Key_S, Qt::ControlModifier);

        // The expected file is the loaded table with just the one id changed, compared byte for
        // byte in the format the file was opened in.
        std::vector<Row> changed = kRows;
        changed[0].id = "changed";
        EXPECT_EQ(ReadBytes(PathIn(name)),
                  name.ends_with(".bin") ? CanonicalGameFileBytes(changed) : LinePairBytes(changed));
        EXPECT_EQ(prompts.fileDialogs.size(), dialogs) << "no dialog";
        EXPECT_FALSE(Dlg().Document().IsModified());
    }
}

// A line-pair text gives the id one line, so an id with a newline in it can't be stored there. The
// save must stop with one message naming the file, leave the bytes on disk as they were, and keep
// the document modified so that the change isn't taken for saved.
TEST_F(DesktopTest, SaveToCurrentFileRefusesWhatItsFormatCannotHold) {
    OpenFile("list.txt");
    ClickRow(0);
    Type(ids::kIdBox, "two\nlines");
    Dlg().SendCommand(ids::kApply);
    prompts.AnswerMessage(IDOK);
    Dlg().SendCommand(ids::kSaveCurrent);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].text.find("list.txt"), std::string::npos) << prompts.messages[0].text;
    EXPECT_EQ(ReadBytes(PathIn("list.txt")), LinePairBytes(kRows)) << "nothing written";
    EXPECT_TRUE(Dlg().Document().IsModified());
}

// "al" is found in rows 0 and 2. F3 goes to 2 and Shift+F3 back to 0 while m_nDirection stays the
// same; if the keys followed that member, both presses would search the same way.
TEST_F(DesktopTest, F3AndShiftF3FindTheNextAndPreviousHitOfTheLastSearch) {
    OpenFile("list.txt");
    // The members are set directly to stand for an earlier search, so that the search window never
    // opens and the last expectation can check that.
    Dlg().m_searchDlg.m_strFind = "al";
    Dlg().m_searchDlg.m_nTarget = 0;
    Dlg().m_searchDlg.m_nDirection = 1;  // the window's direction is the search's own, not F3's
    Activate();
    Dlg().m_list.SetFocus();
    const struct {
        Qt::KeyboardModifiers modifiers;
        int row;
    } presses[] = {{Qt::NoModifier, 2}, {Qt::ShiftModifier, 0}};
    for (const auto& press : presses) {
        PressKey(Qt::Key_F3, press.modifiers);
        // A hit has to become the current entry and also appear in the boxes, just as if the user
        // had clicked it.
        EXPECT_EQ(Dlg().Document().Current(), press.row);
        EXPECT_EQ(BoxBytes(ids::kIdBox), kRows[static_cast<std::size_t>(press.row)].id);
    }
    EXPECT_EQ(Dlg().m_searchDlg.Window(), nullptr) << "without the search window";
}

// Nothing has been searched for yet, so there is no text to repeat, and F3 falls back to the
// window where one can be typed.
TEST_F(DesktopTest, F3WithoutALastSearchOpensTheSearchWindow) {
    OpenFile("list.txt");
    Activate();
    PressKey(Qt::Key_F3);
    ASSERT_NE(Dlg().m_searchDlg.Window(), nullptr);
    EXPECT_TRUE(Dlg().m_searchDlg.Window()->isVisible());
    Dlg().m_searchDlg.DestroyWindow();
}

TEST_F(DesktopTest, TheListHasTheFocusAfterALoad) {
    Activate();
    OpenFile("list.txt");
    // The focus may settle only after the load has returned, so the test waits for it. End then
    // goes to the list and selects row 3, "gamma", with no click needed before.
    ASSERT_EVENTUALLY_EQ(QApplication::focusWidget(), static_cast<QWidget*>(Dlg().m_list.View()));
    PressKey(Qt::Key_End);
    EXPECT_EQ(BoxBytes(ids::kIdBox), "gamma") << "End took the last entry into the boxes";
    EXPECT_TRUE(Enabled(ids::kAdvanced));
}

// The steps build on each other and must run in this order: each starts from the file and the
// modified state that the one before it left behind.
TEST_F(DesktopTest, TheTitleNamesTheFileAndShowsUnsavedChanges) {
    const std::string caption = "Brannox Text Editor version 1.2";
    EXPECT_EQ(ShownTitle(), caption);
    const struct {
        const char* state;
        std::function<void()> reach;
        std::string title;
    } states[] = {
        {"opened", [&] { OpenFile("list.txt"); }, caption + " - list.txt"},
        {"changed", [&] { ChangeEntry(0, "x"); }, caption + " - list.txt*"},
        {"saved", [&] { Dlg().SendCommand(ids::kSaveCurrent); }, caption + " - list.txt"},
        {"changed again", [&] { ChangeEntry(1, "y"); }, caption + " - list.txt*"},
        {"saved as",
         [&] {
             // The answer to the Save dialog. The new name then becomes the current file, so the
             // title changes from list.txt to it.
             prompts.AnswerFile(PathIn("MurvoOther.bin"));
             Dlg().SendCommand(ids::kSaveBin);
         },
         caption + " - MurvoOther.bin"},
        {"opened a name with [*]", [&] { OpenFile("odd[*].txt"); }, caption + " - odd[*].txt"},
    };
    // Qt replaces "[*]" in a window title with the mark for unsaved changes, so a file name
    // containing those characters has to be escaped to be shown as it is. The last state checks
    // this with odd[*].txt, and ShownTitle reads the title after Qt's replacement.
    for (const auto& s : states) {
        SCOPED_TRACE(s.state);
        s.reach();
        EXPECT_EQ(ShownTitle(), s.title);
        // The mark comes from Qt's own modified flag on the window, which must agree with the
        // document in every state.
        EXPECT_EQ(Dlg().Window()->isWindowModified(), Dlg().Document().IsModified());
    }
    EXPECT_EQ(Dlg().Window()->windowFilePath().toStdString(), PathIn("odd[*].txt"));
}

TEST_F(DesktopTest, RecentFilesComeBackAfterARestartAndOpenFromTheMenu) {
    EXPECT_EQ(RecentItems(), QStringList{"&Clear Recent Files"});
    OpenFile("a.txt");
    OpenFile("MurvoB.bin");
    // Opening a.txt again moves it to the top and adds no second line: after a, b, a the list is
    // a, b.
    OpenFile("a.txt");
    const QString a = QString::fromStdString(PathIn("a.txt")), b = QString::fromStdString(PathIn("MurvoB.bin"));
    const QStringList expected = {"&1 " + a, "&2 " + b, "-", "&Clear Recent Files"};
    EXPECT_EQ(RecentItems(), expected) << "the most recent first, each once";

    RestartWindow();
    EXPECT_EQ(RecentItems(), expected);
    EXPECT_TRUE(Dlg().MenuItem(ids::kClearRecentFiles)->isEnabled());
    // Item 2 is MurvoB.bin, and opening it moves it to the top. That makes a.txt number 2, which
    // is why the same number is chosen again below for the deleted file.
    ChooseRecentFile(2);
    EXPECT_EQ(Rows(), kRows);
    EXPECT_EQ(Dlg().Document().File(), PathIn("MurvoB.bin"));
    EXPECT_TRUE(Dlg().Document().IsGameFormat());

    // Removed behind the editor's back: choosing it must give one message that names the path, and
    // then the item goes.
    std::filesystem::remove(PathIn("a.txt"));
    prompts.AnswerMessage(IDOK);
    ChooseRecentFile(2);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].text.find(PathIn("a.txt")), std::string::npos);
    EXPECT_EQ(RecentItems(), (QStringList{"&1 " + b, "-", "&Clear Recent Files"})) << "the missing file is dropped";

    // Once the list is empty the clear item stays in the menu but is disabled.
    Dlg().SendCommand(ids::kClearRecentFiles);
    EXPECT_EQ(RecentItems(), QStringList{"&Clear Recent Files"});
    EXPECT_FALSE(Dlg().MenuItem(ids::kClearRecentFiles)->isEnabled());
}

// Ten files f0 to f9 are opened, the newest first in the menu. Eight stay, so f9 is number 1, f2
// is number 8, and f0 and f1 have dropped out. The other two items are the separator and the clear
// item, 10 in all.
TEST_F(DesktopTest, AtMostEightRecentFilesAreKept) {
    for (int i = 0; i < 10; ++i) OpenFile("f" + std::to_string(i) + ".txt");
    const QStringList items = RecentItems();
    ASSERT_EQ(items.size(), 8 + 2);
    EXPECT_EQ(items.first(), "&1 " + QString::fromStdString(PathIn("f9.txt")));
    EXPECT_EQ(items[7], "&8 " + QString::fromStdString(PathIn("f2.txt")));
}

// Qt takes a single ampersand in a menu text as the mark for the shortcut letter; doubled, it is
// shown as one. The "&1" in front is still meant as a mark.
TEST_F(DesktopTest, AnAmpersandInARecentFileIsShownNotTakenForTheItemsLetter) {
    OpenFile("Tom&Jerry.txt");
    EXPECT_EQ(RecentItems().first(), "&1 " + QString::fromStdString(PathIn("Tom&&Jerry.txt")));
}

TEST_F(DesktopTest, FileDialogsStartWhereTheyWereLeftAndSavesProposeTheCurrentName) {
    const std::string folder = PathIn("texts");
    std::filesystem::create_directories(folder);
    WriteBytes(folder + "/list.txt", LinePairBytes(kRows));
    prompts.AnswerFile(folder + "/list.txt");
    Dlg().OnOpenTxt();

    // The folder must come from the stored settings and not from the window that opened the file.
    RestartWindow();
    prompts.AnswerFile(std::nullopt);
    Dlg().OnOpenTxt();
    // The name ends in the slash because only the folder is remembered; the new window has no
    // current file to propose.
    EXPECT_EQ(prompts.fileDialogs.back().request.initialName, folder + "/") << "the text dialog, after a restart";
    prompts.AnswerFile(std::nullopt);
    Dlg().OnOpenBin();
    // rfind with position 0 returns 0 only if the name starts with folder, so this checks that the
    // game dialog has not taken over the text dialog's folder.
    EXPECT_NE(prompts.fileDialogs.back().request.initialName.rfind(folder, 0), 0u) << "each kind has its own";

    prompts.AnswerFile(folder + "/list.txt");
    Dlg().OnOpenTxt();
    // With list.txt current, each Save As proposes the same folder and stem with the extension of
    // its own format: list.bin for the game file, list.txt for the text. Both dialogs are
    // cancelled, so the current file stays the same for the second one.
    for (const auto& [command, proposed] :
         {std::pair{ids::kSaveBin, folder + "/list.bin"}, std::pair{ids::kSaveTxt, folder + "/list.txt"}}) {
        prompts.AnswerFile(std::nullopt);
        Dlg().SendCommand(command);
        EXPECT_EQ(prompts.fileDialogs.back().request.initialName, proposed);
    }
}

TEST_F(DesktopTest, TheWindowComesBackWithItsSizeAndPlace) {
    QDialog* window = Dlg().Window();
    const QSize templateSize = window->size();
    // Changes both place and size, so that a window coming back at its default in either respect
    // fails.
    window->setGeometry(QRect(window->geometry().topLeft() + QPoint(30, 20), templateSize + QSize(150, 100)));
    // Read back from the window and not taken from the request, so that the comparison uses what
    // the window really got.
    const QRect left = window->geometry();
    RestartWindow();
    EXPECT_EQ(Dlg().Window()->geometry(), left);
}

// The answer tells how many prompts are expected: none for 0, otherwise exactly one. A question
// about changes is answered with IDNO or IDCANCEL, and the refusal of a file with IDOK.
struct DropCase {
    const char* name;
    const char* file;
    bool modified;
    int answer;  // to the question it raises, 0 for none
    bool opens;
};

// Gives each drop its own window, so no case inherits another's table or modified flag.
class DropTest : public DesktopTest, public ::testing::WithParamInterface<DropCase> {};

// Starts from a table that differs from kRows, so the rows alone show whether the dropped file was
// opened or the old table kept.
TEST_P(DropTest, ADroppedTableFileOpensAfterTheQuestionAndAnythingElseIsRefused) {
    const DropCase& c = GetParam();
    const std::vector<Row> before = {{"old", "row"}};
    OpenFile("before.txt", before);
    if (c.modified) Dlg().Document().MarkModified();
    const std::string dropped = PathIn(c.file);
    // The test is case-sensitive, which suits the cases: LIST.TXT gets line pairs like any other
    // file that doesn't end in .bin.
    WriteBytes(dropped, std::string(c.file).ends_with(".bin") ? CanonicalGameFileBytes(kRows) : LinePairBytes(kRows));
    if (c.answer != 0) prompts.AnswerMessage(c.answer);

    // Even picture.png is accepted as a drag. The refusal comes afterwards as a message naming the
    // file, so the user learns why nothing opened.
    EXPECT_TRUE(Drop(Dlg().Window(), dropped));
    EXPECT_EQ(Rows(), c.opens ? kRows : before);
    ASSERT_EQ(prompts.messages.size(), c.answer != 0 ? 1u : 0u);
    // Only OtherFile is answered with IDOK, so this branch checks the refusal's text and not the
    // question about changes.
    if (c.answer == IDOK) {
        EXPECT_NE(prompts.messages[0].text.find(dropped), std::string::npos) << "names the file";
    }
}

// UpperCaseExtension shows that the extension is matched without regard to case. AfterDiscard and
// Cancelled drop the same file on a modified table and differ only in the answer: IDNO gives up
// the changes and opens it, IDCANCEL keeps the old rows.
const DropCase kDrops[] = {
    {"TextFile", "list.txt", false, 0, true},           {"GameFile", "MurvoList.bin", false, 0, true},
    {"UpperCaseExtension", "LIST.TXT", false, 0, true}, {"AfterDiscard", "list.txt", true, IDNO, true},
    {"Cancelled", "list.txt", true, IDCANCEL, false},   {"OtherFile", "picture.png", false, IDOK, false},
};

INSTANTIATE_TEST_SUITE_P(Drops, DropTest, ::testing::ValuesIn(kDrops),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopTest, AFileDroppedOnABoxOpensInsteadOfBecomingItsText) {
    OpenFile("before.txt", {{"old", "row"}});
    // Makes an entry current, so that the value box holds text before the drop and its being empty
    // afterwards means something.
    ClickRow(0);
    WriteBytes(PathIn("list.txt"), LinePairBytes(kRows));
    EXPECT_TRUE(Drop(Box(ids::kValueBox), PathIn("list.txt")));
    EXPECT_EQ(Rows(), kRows);
    EXPECT_EQ(Box(ids::kValueBox)->text(), "") << "no entry is current after the load";
}

TEST_F(DesktopTest, AFileDroppedOnTheFilterBoxOpensAfterTheQuestion) {
    OpenFile("before.txt", {{"old", "row"}});
    Dlg().Document().MarkModified();
    // Brings up the filter bar, whose box is the target of the drop.
    Dlg().Filter().OnFilter();
    WriteBytes(PathIn("list.txt"), LinePairBytes(kRows));
    prompts.AnswerMessage(IDNO);
    EXPECT_TRUE(Drop(Dlg().Filter().Bar()->Box(), PathIn("list.txt")));
    ASSERT_EQ(prompts.messages.size(), 1u);
    // Only the button bits are tested, so the icon may be any.
    EXPECT_EQ(prompts.messages[0].type & MB_YESNOCANCEL, static_cast<UINT>(MB_YESNOCANCEL));
    EXPECT_EQ(Rows(), kRows);
    EXPECT_EQ(Dlg().Filter().Bar()->Box()->text(), "") << "the path did not go into the box";
}

TEST_F(DesktopTest, AFileDroppedOnTheReplaceWindowOpensInsteadOfBecomingItsText) {
    OpenFile("before.txt", {{"old", "row"}});
    Dlg().SendCommand(ids::kReplace);
    // The replace window stays open without holding up SendCommand, and it is found as a child of
    // the main window. Its text box is then found by its object name.
    auto* replace = Dlg().Window()->findChild<CReplaceDialog*>();
    ASSERT_NE(replace, nullptr);
    WriteBytes(PathIn("list.txt"), LinePairBytes(kRows));
    QLineEdit* find = replace->findChild<QLineEdit*>("findBox");
    EXPECT_TRUE(Drop(find, PathIn("list.txt")));
    EXPECT_EQ(Rows(), kRows);
    EXPECT_EQ(find->text(), "") << "the path did not go into the box";
}

// A refused drop is still accepted as an event, so the box under it does not insert the names as
// text. Each pass must leave the old row in place and explain itself.
TEST_F(DesktopTest, SeveralFilesOrAPlaceElsewhereAreRefusedWithAMessage) {
    OpenFile("before.txt", {{"old", "row"}});
    WriteBytes(PathIn("list.txt"), LinePairBytes(kRows));
    const struct {
        const char* name;
        QList<QUrl> urls;
        const char* told;
    } drops[] = {
        {"two files", {LocalUrl(PathIn("list.txt")), LocalUrl(PathIn("before.txt"))}, "one file"},
        {"a web address", {QUrl("https://example.org/MurvoEnglish.bin")}, "https://example.org/MurvoEnglish.bin"},
    };
    for (const auto& d : drops) {
        SCOPED_TRACE(d.name);
        prompts.AnswerMessage(IDOK);
        EXPECT_TRUE(Drop(Box(ids::kIdBox), d.urls));
        // The messages of both passes add up, so the one just raised is the last; the check for
        // empty guards back().
        ASSERT_FALSE(prompts.messages.empty());
        EXPECT_NE(prompts.messages.back().text.find(d.told), std::string::npos) << prompts.messages.back().text;
        EXPECT_EQ(Rows(), (std::vector<Row>{{"old", "row"}}));
        EXPECT_EQ(Box(ids::kIdBox)->text(), "") << "nothing went into the box";
    }
}

// The counterpart to the file drops: data with text but no URLs must be left to the box. Only the
// enter event is sent, as its acceptance already shows that the box would take the text.
TEST_F(DesktopTest, TextDraggedIntoABoxStillGoesIn) {
    OpenFile("list.txt");
    QMimeData data;
    data.setText("words");
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Box(ids::kIdBox), &enter);
    EXPECT_TRUE(enter.isAccepted()) << "the box takes it";
    EXPECT_TRUE(prompts.messages.empty());
}

// How the editor is ended from outside.
enum class End { SessionWithoutQuestion, Signal };

// Both ways of ending must give the same result, so one body serves both and only the trigger
// differs.
class EndFromOutsideTest : public DesktopTest, public ::testing::WithParamInterface<End> {};

TEST_P(EndFromOutsideTest, KeepsUnsavedChangesForTheNextStart) {
    OpenFile("list.txt");
    ChangeEntry(1, "kept");
    std::vector<Row> changed = kRows;
    changed[1].id = "kept";
    {
        // The watch must exist before the signal is raised, because SIGTERM would otherwise end
        // the test process itself. The block ends its life before the window is restarted.
        recovery::EndSignalWatch watch([this] { Dlg().Desktop().OnEndRequest(); });
        if (GetParam() == End::Signal) {
            ASSERT_EQ(std::raise(SIGTERM), 0);
        } else {
            // False says that the user may not be asked, so the changes are kept without a
            // question and the session may go on ending.
            EXPECT_TRUE(Dlg().Desktop().OnEndSession(false));
        }
        // The signal is acted on from the event loop and not at the moment it is raised, so the
        // end of the window has to be waited for.
        ASSERT_EVENTUALLY(WindowEnded());
    }
    EXPECT_TRUE(prompts.messages.empty()) << "nobody to ask";
    ASSERT_EQ(CopyNames().size(), 1u);
    // The copy lies one folder below the test's data folder, and its name ends in the process id.
    // Beside it is a file of the same name with the extension .source, which tells where the table
    // came from. Both can be read and written by their owner only, and the folder is closed to
    // everyone else.
    const std::filesystem::path copy = recovery::FindCopies()[0].path;
    EXPECT_EQ(copy.parent_path().parent_path(), PathIn("data"));
    EXPECT_TRUE(copy.filename().string().ends_with("-" + std::to_string(::getpid()) + ".bin")) << copy;
    const auto privateMode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    for (const auto& file : {copy, std::filesystem::path(copy).replace_extension(".source")})
        EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all, privateMode) << file;
    EXPECT_EQ(std::filesystem::status(recovery::Folder()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    EXPECT_EQ(ReadBytes(PathIn("list.txt")), LinePairBytes(kRows)) << "the user's file is untouched";
    EXPECT_FALSE(SharedSettingsMention("recovery")) << "every editor shares the settings file";

    RestartWindow();
    // The restart alone offers nothing: exactly one message is expected after the explicit call
    // below. Yes restores the table, and the answer must be queued before that call.
    prompts.AnswerMessage(IDYES);
    Dlg().Desktop().OfferRecoveryCopies();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].text.find(PathIn("list.txt")), std::string::npos);
    EXPECT_NE(prompts.messages[0].text.find("The editor was ended on "), std::string::npos) << "and when";
    // The restored table stands as it did before the end: the changed rows, the modified flag, and
    // list.txt as the current text file. The copy it was loaded from must show up neither as the
    // current file nor among the recent ones.
    EXPECT_EQ(Rows(), changed);
    EXPECT_TRUE(Dlg().Document().IsModified());
    EXPECT_EQ(Dlg().Document().File(), PathIn("list.txt")) << "Ctrl+S saves where the changes belong";
    EXPECT_FALSE(Dlg().Document().IsGameFormat());
    EXPECT_TRUE(std::filesystem::is_empty(recovery::Folder())) << "the copy and its source are gone";
    EXPECT_FALSE(RecentItems().join(" ").contains("recovery"));

    // No answer is queued, and the message count must stay at 1, since the copy was used up by the
    // first offer.
    Dlg().Desktop().OfferRecoveryCopies();
    EXPECT_EQ(prompts.messages.size(), 1u) << "offered once";
}

INSTANTIATE_TEST_SUITE_P(Ends, EndFromOutsideTest, ::testing::Values(End::SessionWithoutQuestion, End::Signal),
                         [](const auto& info) { return info.param == End::Signal ? "Signal" : "Session"; });

// Two editors ended one after the other, each with its own changes, then the answers at the
// next start: the newest copy is asked about first.
struct TwoCopiesCase {
    const char* name;
    // Given in the order the questions come, and only as many as are expected: after a Yes the
    // remaining copies are not asked about.
    std::vector<int> answers;
    const char* restored;    // the file whose changes come back, nullptr for none
    std::size_t copiesLeft;  // for a later start
};

// Makes googletest show the case by its name in messages instead of dumping the bytes of the
// struct.
void PrintTo(const TwoCopiesCase& c, std::ostream* os) { *os << c.name; }

// The parameter carries the answers and what they must lead to; the two copies are made the same
// way for each case.
class TwoCopiesTest : public DesktopTest, public ::testing::WithParamInterface<TwoCopiesCase> {};

TEST_P(TwoCopiesTest, EachEditorKeepsItsOwnCopyAndTheNextStartOffersBoth) {
    const TwoCopiesCase& c = GetParam();
    for (const std::string name : {"older.txt", "MurvoNewer.bin"}) {
        OpenFile(name);
        // Each table carries its own file's name as the first id, so the restored rows tell which
        // copy they came from.
        ChangeEntry(0, QString::fromStdString(name));
        Dlg().Desktop().OnEndRequest();
        ASSERT_TRUE(WindowEnded());
        // Both copies come from this one process, so the process id in their names is the same,
        // and the rest of the name has to keep the second from overwriting the first.
        RestartWindow();
    }
    ASSERT_EQ(CopyNames().size(), 2u) << "neither copy overwrote the other";

    for (int answer : c.answers) prompts.AnswerMessage(answer);
    Dlg().Desktop().OfferRecoveryCopies();

    // Equal counts show that every answer was used and nothing more was asked, so a Yes really
    // ends the round.
    ASSERT_EQ(prompts.messages.size(), c.answers.size());
    EXPECT_NE(prompts.messages[0].text.find(PathIn("MurvoNewer.bin")), std::string::npos) << prompts.messages[0].text;
    // The first question announces the one still waiting. The last must not contain "follow" at
    // all, which covers both "follows" and "follow".
    EXPECT_NE(prompts.messages[0].text.find("1 more kept table follows"), std::string::npos);
    if (c.answers.size() > 1) {
        EXPECT_NE(prompts.messages[1].text.find(PathIn("older.txt")), std::string::npos) << prompts.messages[1].text;
        EXPECT_EQ(prompts.messages[1].text.find("follow"), std::string::npos) << "the last one";
    }
    if (c.restored) {
        std::vector<Row> changed = kRows;
        changed[0].id = FileNameOf(c.restored);
        EXPECT_EQ(Rows(), changed);
        EXPECT_EQ(Dlg().Document().File(), PathIn(c.restored));
        EXPECT_EQ(Dlg().Document().IsGameFormat(), std::string(c.restored).ends_with(".bin"));
        EXPECT_TRUE(Dlg().Document().IsModified());
    } else {
        EXPECT_TRUE(Rows().empty());
    }
    EXPECT_EQ(CopyNames().size(), c.copiesLeft);
}

// Newest first: with {IDNO, IDYES} the copy of MurvoNewer.bin is declined and removed, then
// older.txt is restored, leaving 0. A single IDYES restores MurvoNewer.bin and leaves 1, as the
// older copy was never asked about.
const TwoCopiesCase kTwoCopies[] = {
    {"YesKeepsTheOtherForLater", {IDYES}, "MurvoNewer.bin", 1},
    {"NoRemovesOneThenYes", {IDNO, IDYES}, "older.txt", 0},
    {"NoToBoth", {IDNO, IDNO}, nullptr, 0},
};

INSTANTIATE_TEST_SUITE_P(Answers, TwoCopiesTest, ::testing::ValuesIn(kTwoCopies),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopTest, ACopyThatCannotBeReadIsToldAndKeptAndTheNextIsOffered) {
    for (const std::string name : {"older.txt", "newer.txt"}) {
        OpenFile(name);
        ChangeEntry(0, "changed");
        Dlg().Desktop().OnEndRequest();
        RestartWindow();
    }
    // The newest copy comes first in FindCopies, so this is the one made from newer.txt.
    const std::filesystem::path spoilt = recovery::FindCopies()[0].path;
    WriteBytes(spoilt, "no table");  // shorter than a game file's header
    prompts.AnswerMessage(IDYES);    // the spoilt copy
    prompts.AnswerMessage(IDOK);     // it cannot be loaded
    prompts.AnswerMessage(IDOK);     // it stays
    prompts.AnswerMessage(IDYES);    // the older copy

    Dlg().Desktop().OfferRecoveryCopies();

    // Four messages in order: the offer of the spoilt copy, the error on loading it, the notice
    // that it stays, and the offer of the older one. A failed load must not end the round as a
    // successful Yes does.
    ASSERT_EQ(prompts.messages.size(), 4u);
    EXPECT_NE(prompts.messages[1].text.find(spoilt.string()), std::string::npos) << prompts.messages[1].text;
    EXPECT_EQ(prompts.messages[1].type, MB_OK | MB_ICONERROR);
    EXPECT_NE(prompts.messages[2].text.find(spoilt.string() + " stays"), std::string::npos) << prompts.messages[2].text;
    EXPECT_NE(prompts.messages[3].text.find(PathIn("older.txt")), std::string::npos);
    EXPECT_EQ(Dlg().Document().File(), PathIn("older.txt"));
    EXPECT_EQ(CopyNames(), std::vector<std::string>{spoilt.filename().string()}) << "kept, not deleted";

    RestartWindow();
    // The spoilt copy is offered again at each start, because only a successful restore or a No
    // removes it. Its .source file is intact, so the question can still name newer.txt.
    prompts.AnswerMessage(IDNO);
    Dlg().Desktop().OfferRecoveryCopies();
    EXPECT_NE(prompts.messages.back().text.find(PathIn("newer.txt")), std::string::npos) << "offered again";
    EXPECT_TRUE(CopyNames().empty()) << "until the user declines it";
}

TEST_F(DesktopTest, ACopyWhoseSourceIsLostStillComesBackWithoutACurrentFile) {
    OpenFile("list.txt");
    ChangeEntry(0, "changed");
    Dlg().Desktop().OnEndRequest();
    RestartWindow();
    const std::filesystem::path copy = recovery::FindCopies()[0].path;
    // The assertion on remove also proves that the companion file was there to be lost.
    ASSERT_TRUE(std::filesystem::remove(std::filesystem::path(copy).replace_extension(".source")));
    prompts.AnswerMessage(IDYES);
    Dlg().Desktop().OfferRecoveryCopies();
    ASSERT_EQ(prompts.messages.size(), 1u);
    // Without the source the question can't name a file. After Yes the rows come back but there is
    // no current file, so nothing could be saved to a wrong place.
    EXPECT_NE(prompts.messages[0].text.find(" while a table had changes"), std::string::npos)
        << prompts.messages[0].text;
    EXPECT_EQ(Rows()[0].id, "changed");
    EXPECT_EQ(Dlg().Document().File(), "") << "Ctrl+S does not guess where it belongs";
    EXPECT_TRUE(Dlg().Document().IsModified());
    EXPECT_TRUE(CopyNames().empty());
}

// An editor started in one folder with a name as typed, ended, and started again in another
// folder that has a file of the same name: the table comes back to the file it came from.
TEST_F(DesktopTest, ACopyRestoresToTheFileItCameFromWhereverTheNextEditorStarts) {
    // The current folder belongs to the whole process, so it is remembered here and set back
    // before the last expectations; otherwise later tests would run in this test's folder.
    const std::filesystem::path startedIn = std::filesystem::current_path();
    std::filesystem::create_directories(PathIn("first"));
    std::filesystem::create_directories(PathIn("second"));
    WriteBytes(PathIn("first/doc.txt"), LinePairBytes(kRows));
    WriteBytes(PathIn("second/doc.txt"), "another table's file");
    // The editor is started through a link, so the kept path has to be resolved to the real folder
    // as well as made absolute.
    std::filesystem::create_directory_symlink(PathIn("first"), PathIn("link"));
    std::filesystem::current_path(PathIn("link"));
    // A bare name, as typed on a command line. By itself it would mean second/doc.txt once the
    // current folder has changed.
    prompts.AnswerFile("doc.txt");
    Dlg().OnOpenTxt();
    ChangeEntry(0, "changed");
    Dlg().Desktop().OnEndRequest();

    std::filesystem::current_path(PathIn("second"));
    RestartWindow();
    prompts.AnswerMessage(IDYES);
    Dlg().Desktop().OfferRecoveryCopies();
    const std::string resolved = std::filesystem::canonical(PathIn("first/doc.txt")).string();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].text.find(resolved), std::string::npos) << prompts.messages[0].text;
    EXPECT_EQ(Dlg().Document().File(), resolved);
    // Saving is the real proof: the change must arrive in first/doc.txt, while the file of the
    // same name in the current folder keeps its bytes.
    Dlg().OnSaveCurrent();
    std::filesystem::current_path(startedIn);
    std::vector<Row> changed = kRows;
    changed[0].id = "changed";
    EXPECT_EQ(ReadBytes(PathIn("first/doc.txt")), LinePairBytes(changed));
    EXPECT_EQ(ReadBytes(PathIn("second/doc.txt")), "another table's file");
}

// The file a copy came from was changed by another program, or deleted, after the copy was
// kept: the table comes back, the user hears why it is not saved there, and Ctrl+S does not.
TEST_F(DesktopTest, ACopyWhoseFileChangedSinceIsSavedOnlyWhereTheUserChooses) {
    // told is what the message says right after the file's path.
    struct Case {
        const char* name;
        std::function<void(const std::string&)> change;
        const char* told;
    };
    const Case cases[] = {
        {"changed", [](const std::string& path) { WriteBytes(path, "another program's table\r\n"); },
         " was changed since the table was kept"},
        {"deleted", [](const std::string& path) { std::filesystem::remove(path); }, " no longer exists"},
        {"replaced by the same bytes",
         [](const std::string& path) {
             // The same bytes in a newly created file still count as a change, so comparing
             // contents alone would not meet this case.
             const std::string bytes = ReadBytes(path);
             std::filesystem::remove(path);
             WriteBytes(path, bytes);
         },
         " was changed since the table was kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The passes share one prompts object, and the counts below start from zero. OpenFile
        // writes list.txt anew each time, so the pass after "deleted" has its file back.
        prompts.messages.clear();
        OpenFile("list.txt");
        ChangeEntry(0, "changed");
        Dlg().Desktop().OnEndRequest();
        // Must come after OnEndRequest, since the file is compared with its state when the copy
        // was kept.
        c.change(PathIn("list.txt"));
        // Notes the file's state after the outside change; the save attempt further down must
        // leave exactly this state, including the absence of the file.
        const bool existed = Exists(PathIn("list.txt"));
        const std::string before = existed ? ReadBytes(PathIn("list.txt")) : std::string();
        RestartWindow();
        // Two answers: Yes to the offer, then OK to the message that the old file will not be
        // written over.
        prompts.AnswerMessage(IDYES);
        prompts.AnswerMessage(IDOK);
        Dlg().Desktop().OfferRecoveryCopies();
        ASSERT_EQ(prompts.messages.size(), 2u);
        EXPECT_EQ(prompts.messages[1].text, PathIn("list.txt") + c.told +
                                                ", so the restored table is not saved over it: choose where it goes "
                                                "with File > Save As.");
        EXPECT_EQ(Rows()[0].id, "changed");
        EXPECT_TRUE(Dlg().Document().IsModified());
        EXPECT_EQ(Dlg().Document().File(), "");
        // With no current file this must do nothing: it may neither recreate a deleted file nor
        // overwrite a changed one.
        Dlg().OnSaveCurrent();
        EXPECT_EQ(Exists(PathIn("list.txt")), existed);
        EXPECT_EQ(existed ? ReadBytes(PathIn("list.txt")) : std::string(), before);
        // Clears the flag so that OpenFile in the next pass raises no question about changes.
        Dlg().Document().SetModified(false);
    }
}

// Another user may plant a copy whose source names any file of this user's. A folder that is
// not this user's alone is refused with a message; a copy that is another user's, or a link,
// is not offered; the named file keeps its bytes.
TEST_F(DesktopTest, RecoveryCopiesAreReadOnlyFromAFolderOfThisUsersOwn) {
    if (!murvo::test::RunningAsRoot()) GTEST_SKIP() << "giving files to another user needs root";
    // Any id other than the one the test runs under would do; the test gets here only as root,
    // whose id is 0.
    constexpr uid_t kNobody = 65534;
    const std::string victim = PathIn("victim.txt");
    WriteBytes(victim, "the victim's own\r\ntable\r\n");
    // What another user plants: a game file, and a source naming the victim's file.
    const auto plant = [&](const std::string& folder) {
        // The pair is named as the editor names its own copies, so the name gives no reason to
        // pass it over. The .source file holds the format on its first line and the path after it.
        const std::string name = folder + "/recovery-20260101T000000.000000000Z-1";
        WriteBytes(name + ".bin", CanonicalGameFileBytes({{"planted", "content"}}));
        WriteBytes(name + ".source", "text\n" + victim);
        return name;
    };
    const std::string folder = recovery::Folder().string();
    struct Case {
        const char* name;
        std::function<void()> make;
        // True when the whole folder is refused, which is told in one message; false when the
        // folder is accepted and only the single copy is passed over, without a word.
        bool refused;
    };
    const Case cases[] = {
        {"another user's folder",
         [&] {
             std::filesystem::create_directories(folder);
             plant(folder);
             // Ownership is the only thing wrong here: the mode is then set to owner only, so that
             // it can't be the reason for the refusal.
             ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
             std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
         },
         true},
        {"a folder anybody may write",
         [&] {
             std::filesystem::create_directories(folder);
             plant(folder);
             // The reverse of the case before: the folder is this user's own, and only its mode is
             // open to others.
             std::filesystem::permissions(folder, std::filesystem::perms::all);
         },
         true},
        {"a link to a folder",
         [&] {
             std::filesystem::create_directories(PathIn("planted"));
             plant(PathIn("planted"));
             // Only the parent is created, because the link itself has to take the place of the
             // recovery folder.
             std::filesystem::create_directories(std::filesystem::path(folder).parent_path());
             std::filesystem::create_directory_symlink(PathIn("planted"), folder);
         },
         true},
        {"another user's copy in our folder",
         [&] {
             std::filesystem::create_directories(folder);
             // The folder must pass its own check, otherwise it would be refused as a whole and
             // the check of the single copy would never be reached.
             std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
             const std::string planted = plant(folder);
             // Only the .bin file changes hands; the .source file stays this user's, so the owner
             // of the table file decides.
             ASSERT_EQ(::chown((planted + ".bin").c_str(), kNobody, kNobody), 0);
         },
         false},
        {"a link as a copy",
         [&] {
             std::filesystem::create_directories(folder);
             std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
             plant(Folder());
             // The link stands in for the .bin file, while its .source is copied in as an ordinary
             // file, so the link is the only thing unusual about the pair.
             std::filesystem::create_symlink(PathIn("recovery-20260101T000000.000000000Z-1.bin"),
                                             folder + "/recovery-20260102T000000.000000000Z-1.bin");
             std::filesystem::copy_file(PathIn("recovery-20260101T000000.000000000Z-1.source"),
                                        folder + "/recovery-20260102T000000.000000000Z-1.source");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its folder from nothing. When the folder is a link, remove_all takes
        // away only the link, so the linked folder is removed separately.
        std::filesystem::remove_all(folder);
        std::filesystem::remove_all(PathIn("planted"));
        prompts.messages.clear();
        c.make();
        // An answer is queued only where a message is due.
        if (c.refused) prompts.AnswerMessage(IDOK);
        Dlg().Desktop().OfferRecoveryCopies();
        if (c.refused) {
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_NE(prompts.messages[0].text.find("The recovery copies in " + folder + " are not read: "),
                      std::string::npos)
                << prompts.messages[0].text;
        } else {
            EXPECT_TRUE(prompts.messages.empty()) << prompts.messages[0].text;
        }
        EXPECT_TRUE(Rows().empty());
        // In every case the file named in the planted source has to keep its bytes, and no planted
        // row may reach the table.
        EXPECT_EQ(ReadBytes(victim), "the victim's own\r\ntable\r\n");
    }
    // Leaves nothing planted behind, including a folder that may still have another owner or an
    // open mode.
    std::filesystem::remove_all(folder);
}

TEST_F(DesktopTest, ACopyAnotherEditorIsOfferingIsNotOfferedHereToo) {
    OpenFile("list.txt");
    ChangeEntry(0, "changed");
    Dlg().Desktop().OnEndRequest();
    RestartWindow();
    {
        // Plays the other editor by holding the lock on the copy. It lasts to the end of the
        // block; meanwhile the offer must pass over the copy silently and leave it in place.
        const recovery::OfferLock otherEditor(recovery::FindCopies()[0]);
        ASSERT_TRUE(otherEditor.Held());
        Dlg().Desktop().OfferRecoveryCopies();
        EXPECT_TRUE(prompts.messages.empty());
        EXPECT_EQ(CopyNames().size(), 1u);
    }
    // The lock is released by now, so the same copy is offered, and No removes it.
    prompts.AnswerMessage(IDNO);
    Dlg().Desktop().OfferRecoveryCopies();
    EXPECT_EQ(prompts.messages.size(), 1u) << "once the other has let it go";
    EXPECT_TRUE(CopyNames().empty());
}

// What is kept of a table on the way out, by what its entries hold.
struct KeptFormCase {
    const char* name;
    std::string id;                 // put into entry 2
    const char* copyExtension;      // nullptr when nothing can be kept
    // Each of these must occur somewhere in the output; an empty list goes with a copy that was
    // kept, where the output must be empty.
    std::vector<const char*> told;  // on standard error
};

// Prints the name only, which also keeps the NUL and CR bytes of the ids out of the test output.
void PrintTo(const KeptFormCase& c, std::ostream* os) { *os << c.name; }

// The parameter varies just the bytes of one id; the file opened is a game file each time.
class KeptFormTest : public DesktopTest, public ::testing::WithParamInterface<KeptFormCase> {};

TEST_P(KeptFormTest, WhatAGameFileCannotHoldIsKeptAsLinePairs) {
    const KeptFormCase& c = GetParam();
    OpenFile("MurvoList.bin");
    // Row 1, column 0 is the id of the second entry, which the messages call entry 2. It is set
    // directly in the document so that its control bytes don't have to pass through a text box,
    // and the document is then marked as modified by hand.
    Dlg().Document().SetItemText(1, 0, c.id);
    Dlg().Document().MarkModified();
    std::vector<Row> changed = kRows;
    changed[1].id = c.id;

    ::testing::internal::CaptureStderr();
    // With nobody to ask, a table that can't be kept is reported on standard error, and the window
    // ends all the same. The capture covers only this call, so no other output gets into the
    // comparison.
    Dlg().Desktop().OnEndRequest();
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(WindowEnded());
    for (const char* words : c.told) EXPECT_NE(told.find(words), std::string::npos) << told;
    if (!c.copyExtension) {
        EXPECT_TRUE(CopyNames().empty());
        return;
    }
    EXPECT_EQ(told, "");
    ASSERT_EQ(CopyNames().size(), 1u);
    // The extension shows the form chosen: a game file where it can hold the table, otherwise line
    // pairs.
    EXPECT_EQ(recovery::FindCopies()[0].path.extension(), c.copyExtension);

    RestartWindow();
    prompts.AnswerMessage(IDYES);
    // A copy kept as line pairs brings a second message after the Yes, so it needs one more answer
    // than a .bin copy.
    if (std::string(c.copyExtension) == ".txt") prompts.AnswerMessage(IDOK);  // what a game file cannot hold
    Dlg().Desktop().OfferRecoveryCopies();
    EXPECT_EQ(Rows(), changed);
    // The form of the copy must not change the document: even when restored from a .txt copy, the
    // table belongs to MurvoList.bin and is in the game format.
    EXPECT_EQ(Dlg().Document().File(), PathIn("MurvoList.bin"));
    EXPECT_TRUE(Dlg().Document().IsGameFormat());
    EXPECT_TRUE(Dlg().Document().IsModified());
}

// A NUL rules out the game file but fits line pairs, while a CR fits neither, so nothing is kept.
// The length 6 is given because a string built from the bare literal would end at the NUL, after
// "nul".
const KeptFormCase kKeptForms[] = {
    {"GameFile", "plain", ".bin", {}},
    {"NulInAnId", std::string("nul\0id", 6), ".txt", {}},
    {"CrInAnId",
     "cr\rid",
     nullptr,
     {"unsaved changes are lost", "entry 2", "CR byte", "neither a game file nor a line-pair text"}},
};

INSTANTIATE_TEST_SUITE_P(Forms, KeptFormTest, ::testing::ValuesIn(kKeptForms),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopTest, AnEndWithoutChangesLeavesNoCopyAndADeclinedCopyIsRemoved) {
    OpenFile("list.txt");
    {
        recovery::EndSignalWatch watch([this] { Dlg().Desktop().OnEndRequest(); });
        // SIGHUP must be handled like SIGTERM. The table is unmodified, so the window ends and no
        // copy is written.
        ASSERT_EQ(std::raise(SIGHUP), 0);
        ASSERT_EVENTUALLY(WindowEnded());
    }
    EXPECT_TRUE(CopyNames().empty());

    RestartWindow();
    OpenFile("list.txt");
    Dlg().Document().MarkModified();
    // Now there are changes, so a copy is kept. The No after the restart removes it together with
    // its .source file, which is why the folder must be empty and not merely free of copies.
    EXPECT_TRUE(Dlg().Desktop().OnEndSession(false));
    RestartWindow();
    prompts.AnswerMessage(IDNO);
    Dlg().Desktop().OfferRecoveryCopies();
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(std::filesystem::is_empty(recovery::Folder())) << "the copy and its source are gone";
}

TEST_F(DesktopTest, ASignalEndsAnOpenDialogTooWithoutWaitingForTheUser) {
    OpenFile("list.txt");
    Dlg().Document().MarkModified();
    recovery::EndSignalWatch watch([this] { Dlg().Desktop().OnEndRequest(); });
    // Scheduled before the command, because the modal window holds up SendCommand; the signal is
    // raised from inside that window's event loop. If the end request didn't close the window, the
    // command would not return and the test would hang.
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    Dlg().SendCommand(ids::kKeyboardShortcuts);  // a modal window, left open by the user
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(WindowEnded());
    // The changes must be kept even though a dialog was open when the end came.
    EXPECT_EQ(CopyNames().size(), 1u);
}

TEST_F(DesktopTest, ALogoutThatMayAskGoesThroughTheQuestion) {
    OpenFile("list.txt");
    Dlg().Document().MarkModified();
    prompts.AnswerMessage(IDCANCEL);
    // True says that the user may be asked. Cancel gives false, which stops the logout, and the
    // window stays open with its changes.
    EXPECT_FALSE(Dlg().Desktop().OnEndSession(true)) << "the user stays";
    EXPECT_FALSE(WindowEnded());
    // Discarding counts as an answer: the session may end, and no recovery copy is kept of what
    // the user has given up.
    prompts.AnswerMessage(IDNO);
    EXPECT_TRUE(Dlg().Desktop().OnEndSession(true));
    EXPECT_TRUE(WindowEnded());
    EXPECT_TRUE(CopyNames().empty()) << "the user chose to discard";
}

TEST_F(DesktopTest, KeyboardShortcutsListsEveryKey) {
    QStringList texts;
    // Runs while the shortcuts window is open: it collects the title and all label texts, then
    // closes the window with Escape so that SendCommand can return.
    QTimer::singleShot(0, [&] {
        QWidget* keys = QApplication::activeModalWidget();
        ASSERT_NE(keys, nullptr);
        texts << keys->windowTitle();
        for (QLabel* label : keys->findChildren<QLabel*>()) texts << label->text();
        keys->activateWindow();
        // Escape must go to this window and not to the one behind it, so the activation is waited
        // for first.
        ASSERT_EVENTUALLY_EQ(QApplication::activeWindow(), keys);
        PressKey(Qt::Key_Escape);
    });
    Dlg().SendCommand(ids::kKeyboardShortcuts);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "Escape closed it";
    // Makes sure the timer's code ran and found the window before the first text is read; the
    // title was collected first, so it is at index 0.
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts[0], "Keyboard Shortcuts");
    for (const char* key :
         {"Ctrl+O", "Ctrl+Shift+O", "Ctrl+S", "Ctrl+F", "F3", "Shift+F3", "Del", "Ctrl+Q", "Esc", "F8", "Shift+F8"})
        EXPECT_TRUE(texts.join('\n').contains(key)) << key;
}

}  // namespace
