// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo: each command is one step that comes undone and done again exactly (rows,
// their order, check marks, the count and its label), the boxes show the current entry after
// each, the menu names the step, and the unsaved mark follows the saved state.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <string>
#include <vector>

#include "Eventually.h"
#include "Keyboard.h"
#include "MainWindowFixture.h"
#include "ReplaceDialog.h"

namespace {

// Drives the main window over a five-row table and compares whole snapshots of what it shows.
// SetUp writes these rows to a file and opens it, so a test starts from a saved state with nothing
// to undo. UndoCommandTest runs the cases of kCommands, taking a State before and after the
// command and expecting undo and redo to land exactly on them. The remaining tests cover the
// current entry, commands that make no step, loading, saving, and changes reported to the document
// directly.
const std::vector<Row> kRows = {
    {"row0", "zero"}, {"row1", "one"}, {"row2", "two"}, {"row3", "three"}, {"row4", "four"},
};
// The title of the saved state; tests append "*" for the unsaved one.
const std::string kCaption = "Brannox Text Editor version 1.2 - table.txt";

// A row with its check mark.
struct CheckedRow {
    std::string id;
    std::string value;
    bool checked;
    // Check marks take part in the comparison, so an undo that restores the texts but loses a mark
    // fails.
    bool operator==(const CheckedRow&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints readable rows on a failure instead
// of raw bytes.
void PrintTo(const CheckedRow& row, std::ostream* os) {
    *os << "{\"" << row.id << "\", \"" << row.value << "\"" << (row.checked ? ", checked}" : "}");
}

// What the user sees of the table and its file.
struct State {
    std::vector<CheckedRow> rows;
    // The document's own count and the label on screen are held separately, so a label that was
    // not refreshed shows up as a difference.
    std::uint32_t count;
    std::string label;
    bool modified;
    std::string title;
    // A field added to State is compared without further work, but PrintTo has to be extended by
    // hand to show it.
    bool operator==(const State&) const = default;
};

void PrintTo(const State& state, std::ostream* os) {
    *os << testing::PrintToString(state.rows) << " count " << state.count << " label " << state.label
        << (state.modified ? " modified" : " saved") << " title \"" << state.title << "\"";
}

class UndoTest : public MainWindowFixture {
public:
    // What the commands of the case table below use.
    using MainWindowFixture::ClickRow;
    using MainWindowFixture::Dlg;
    using MainWindowFixture::prompts;
    using MainWindowFixture::ReplaceAll;
    using MainWindowFixture::RunAdvancedEdit;

    void SetUp() override {
        MainWindowFixture::SetUp();
        const std::string path = PathIn("table.txt");
        WriteBytes(path, LinePairBytes(kRows));
        // The answer has to be waiting before the command runs, because the command asks for the
        // file while it is under way.
        prompts.AnswerFile(path);
        Dlg().OnOpenTxt();
    }

    // Rows are read from the list and the count from the document, so a snapshot also catches the
    // two drifting apart. A check value other than 1 counts as unchecked.
    State Now() {
        State state{{},
                    Dlg().Document().Count(),
                    CountLabel(),
                    Dlg().Document().IsModified(),
                    Dlg().Window()->windowHandle()->title().toStdString()};
        for (int row = 0; row < Dlg().m_list.GetItemCount(); ++row)
            state.rows.push_back(
                {Dlg().m_list.GetItemText(row, 0), Dlg().m_list.GetItemText(row, 1), Dlg().m_list.GetCheck(row) == 1});
        return state;
    }

    std::string CountLabel() { return Dlg().GetDlgItem(ids::kCountLabel)->property("text").toString().toStdString(); }
    // Marks the row through the document. The command tests rely on this neither setting the
    // unsaved mark nor making a step.
    void Check(int row) { Dlg().Document().SetCheck(row, true); }
    std::string ItemText(int command) { return Dlg().MenuItem(command)->text().toStdString(); }
    bool ItemEnabled(int command) { return Dlg().MenuItem(command)->isEnabled(); }

    // The boxes hold the current entry's texts, as after a click on it, and Apply is off.
    void ExpectBoxesShowTheCurrentEntry() {
        const int current = Dlg().Document().Current();
        EXPECT_EQ(BoxBytes(ids::kIdBox), Dlg().m_list.GetItemText(current, 0));
        EXPECT_EQ(BoxBytes(ids::kValueBox), Dlg().m_list.GetItemText(current, 1));
        EXPECT_FALSE(Enabled(ids::kApply));
        // An index of -1 means that there is no current entry, and then there is nothing for
        // Advanced to edit.
        EXPECT_EQ(Enabled(ids::kAdvanced), current != -1);
    }

    // Only the ID is typed, so the value stays: changing row 1 to "changed" gives {"changed",
    // "one"}. The click comes first because Apply works on the current entry.
    void ChangeEntry(int row, const QString& id) {
        ClickRow(row);
        Type(ids::kIdBox, id);
        Dlg().SendCommand(ids::kApply);
    }

    // Keys go to the list, as after a click on it.
    void FocusTheList() {
        Dlg().Window()->activateWindow();
        // Activation and focus arrive through the event loop, so each is waited for before the
        // next step relies on it.
        ASSERT_EVENTUALLY_EQ(QApplication::activeWindow(), Dlg().Window());
        Dlg().m_list.SetFocus();
        ASSERT_EVENTUALLY_EQ(QApplication::focusWidget(), static_cast<QWidget*>(Dlg().m_list.View()));
    }
};

// One command with what it should leave behind. `run` does everything the user would, including
// queueing answers to prompts, and `after` lists all rows with their marks, not just the changed
// ones.
struct CommandCase {
    const char* name;
    std::vector<int> checked;  // by the user before the command
    std::function<void(UndoTest&)> run;
    std::string undoItem;
    std::string redoItem;
    std::vector<CheckedRow> after;
};

// The parameter is added here and not in UndoTest, so that the plain TEST_F tests can use the same
// fixture without one.
class UndoCommandTest : public UndoTest, public testing::WithParamInterface<CommandCase> {};

// The rows of kRows with `checked` marked.
std::vector<CheckedRow> RowsChecked(const std::vector<int>& checked) {
    std::vector<CheckedRow> rows;
    for (const Row& row : kRows) rows.push_back({row.id, row.value, false});
    // The numbers are positions in kRows and are not range-checked, so they must lie between 0 and
    // 4.
    for (int row : checked) rows[static_cast<std::size_t>(row)].checked = true;
    return rows;
}

// Between them the cases cover texts changed in one row or several, a row appended, and rows
// removed from the middle and both ends. Some check rows first, to show that marks stay with their
// entries.
const CommandCase kCommands[] = {
    {"Apply",
     {3},
     [](UndoTest& t) { t.ChangeEntry(1, "changed"); },
     "&Undo Apply\tCtrl+Z",
     "&Redo Apply\tCtrl+Y",
     {{"row0", "zero", false},
      {"changed", "one", false},
      {"row2", "two", false},
      {"row3", "three", true},
      {"row4", "four", false}}},
    {"Advanced",
     {},
     [](UndoTest& t) {
         t.ClickRow(2);
         // The tag typed in the dialog is stored in its short form, which is why the expected
         // value is "~1red".
         t.RunAdvancedEdit(ids::kAdvanced, "adv", "<TextColor1>red");
     },
     "&Undo Advanced Edit\tCtrl+Z",
     "&Redo Advanced Edit\tCtrl+Y",
     {{"row0", "zero", false},
      {"row1", "one", false},
      {"adv", "~1red", false},
      {"row3", "three", false},
      {"row4", "four", false}}},
    {"Add",
     {0},
     [](UndoTest& t) { t.RunAdvancedEdit(ids::kAdd, "new.id", "new value"); },
     "&Undo Add Entry\tCtrl+Z",
     "&Redo Add Entry\tCtrl+Y",
     {{"row0", "zero", true},
      {"row1", "one", false},
      {"row2", "two", false},
      {"row3", "three", false},
      {"row4", "four", false},
      {"new.id", "new value", false}}},
    {"ReplaceAll",
     {1},
     [](UndoTest& t) { t.ReplaceAll("o", "0"); },
     "&Undo Replace All\tCtrl+Z",
     "&Redo Replace All\tCtrl+Y",
     {{"row0", "zer0", false},
      {"row1", "0ne", true},
      {"row2", "tw0", false},
      {"row3", "three", false},
      {"row4", "f0ur", false}}},
    {"ReplaceAllOneHit",
     {},
     [](UndoTest& t) { t.ReplaceAll("zero", "nil"); },
     "&Undo Replace All\tCtrl+Z",
     "&Redo Replace All\tCtrl+Y",
     {{"row0", "nil", false},
      {"row1", "one", false},
      {"row2", "two", false},
      {"row3", "three", false},
      {"row4", "four", false}}},
    {"DeleteChecked",
     {0, 2, 4},
     [](UndoTest& t) {
         // Deleting asks first, so the answer is queued before the command. Rows 0, 2 and 4 are
         // checked, which leaves row1 and row3 and puts the number 3 in the menu text.
         t.prompts.AnswerMessage(IDOK);
         t.Dlg().SendCommand(ids::kDelete);
     },
     "&Undo Delete 3 Entries\tCtrl+Z",
     "&Redo Delete 3 Entries\tCtrl+Y",
     {{"row1", "one", false}, {"row3", "three", false}}},
    {"DeleteMarked",
     {},
     [](UndoTest& t) {
         // With nothing checked, the clicked row is the one deleted, and the menu names a single
         // entry without a number.
         t.ClickRow(3);
         t.prompts.AnswerMessage(IDOK);
         t.Dlg().SendCommand(ids::kDelete);
     },
     "&Undo Delete Entry\tCtrl+Z",
     "&Redo Delete Entry\tCtrl+Y",
     {{"row0", "zero", false}, {"row1", "one", false}, {"row2", "two", false}, {"row4", "four", false}}},
};

TEST_P(UndoCommandTest, IsOneStepUndoneAndRedoneByTheMenuAndTheKeys) {
    const CommandCase& c = GetParam();
    for (int row : c.checked) Check(row);
    // Taken after the marks are set, so undo has to restore those too.
    const State before = Now();
    ASSERT_EQ(before.rows, RowsChecked(c.checked));
    ASSERT_FALSE(before.modified);
    EXPECT_EQ(ItemText(ids::kUndo), "&Undo\tCtrl+Z");
    EXPECT_FALSE(ItemEnabled(ids::kUndo));
    EXPECT_FALSE(ItemEnabled(ids::kRedo));

    c.run(*this);
    const State after = Now();
    EXPECT_EQ(after.rows, c.after);
    EXPECT_EQ(after.count, c.after.size());
    EXPECT_EQ(after.label, std::to_string(c.after.size()));
    EXPECT_TRUE(after.modified);
    EXPECT_EQ(after.title, kCaption + "*");
    EXPECT_EQ(ItemText(ids::kUndo), c.undoItem);
    EXPECT_TRUE(ItemEnabled(ids::kUndo));
    EXPECT_FALSE(ItemEnabled(ids::kRedo));

    // Each road undoes once and redoes once, so it ends in the state the next one starts from.
    const struct {
        const char* how;
        std::function<void()> undo;
        std::function<void()> redo;
    } roads[] = {
        {"menu", [&] { Dlg().SendCommand(ids::kUndo); }, [&] { Dlg().SendCommand(ids::kRedo); }},
        {"Ctrl+Z, Ctrl+Y", [] { PressKey(Qt::Key_Z, Qt::ControlModifier); },
         [] { PressKey(Qt::Key_Y, Qt::ControlModifier); }},
        {"Ctrl+Z, Ctrl+Shift+Z", [] { PressKey(Qt::Key_Z, Qt::ControlModifier); },
         [] { PressKey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }},
    };
    // The key presses must reach the list; a focused Qt text box would take Ctrl+Z for its own
    // undo.
    FocusTheList();
    for (const auto& road : roads) {
        SCOPED_TRACE(road.how);
        road.undo();
        // The comparison includes the unsaved mark and the title, so undoing the only change must
        // also make the file count as saved again.
        EXPECT_EQ(Now(), before);
        ExpectBoxesShowTheCurrentEntry();
        // Nothing is left to undo after one undo, which proves that the command made exactly one
        // step, even where it changed several rows.
        EXPECT_FALSE(ItemEnabled(ids::kUndo));
        EXPECT_EQ(ItemText(ids::kRedo), c.redoItem);
        EXPECT_TRUE(ItemEnabled(ids::kRedo));

        road.redo();
        EXPECT_EQ(Now(), after);
        ExpectBoxesShowTheCurrentEntry();
        EXPECT_EQ(ItemText(ids::kUndo), c.undoItem);
        EXPECT_FALSE(ItemEnabled(ids::kRedo));
    }
}

// The case names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Commands, UndoCommandTest, testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UndoTest, UndoingADeletionTakesBackTheEntryTheBoxesHeld) {
    ClickRow(3);
    prompts.AnswerMessage(IDOK);
    Dlg().SendCommand(ids::kDelete);
    // The deletion moves the current entry to row 0, so the 3 expected after the undo cannot
    // simply be left over.
    ASSERT_EQ(Dlg().Document().Current(), 0);

    Dlg().SendCommand(ids::kUndo);
    EXPECT_EQ(Dlg().Document().Current(), 3);
    // The selection mark and the view's current index are checked separately, since one could be
    // restored without the other.
    EXPECT_EQ(Dlg().m_list.GetSelectionMark(), 3);
    EXPECT_EQ(BoxBytes(ids::kIdBox), "row3");
    EXPECT_EQ(Dlg().m_list.View()->currentIndex().row(), 3) << "the entry the boxes hold is the one highlighted";
}

TEST_F(UndoTest, CommandsThatChangeNothingAreNoSteps) {
    const struct {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        // Right after the load there is no current entry.
        {"Apply without a current entry",
         [&] {
             Type(ids::kIdBox, "typed");
             Dlg().SendCommand(ids::kApply);
         }},
        {"Delete, Cancel",
         [&] {
             ClickRow(1);
             prompts.AnswerMessage(IDCANCEL);
             Dlg().SendCommand(ids::kDelete);
         }},
    };
    // The cases share one window. That works because none may leave a step or an unsaved change
    // for the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
        EXPECT_FALSE(ItemEnabled(ids::kUndo));
        EXPECT_FALSE(Dlg().Document().IsModified());
    }
}

TEST_F(UndoTest, ALoadEmptiesTheStack) {
    // Leaves one step on the stack that was made after another had been undone, so the load finds
    // a stack that has been used in both directions.
    ChangeEntry(0, "changed");
    Dlg().SendCommand(ids::kUndo);
    ChangeEntry(1, "again");
    ASSERT_TRUE(ItemEnabled(ids::kUndo));

    const std::string other = PathIn("other.txt");
    WriteBytes(other, LinePairBytes({{"a", "b"}}));
    prompts.AnswerMessage(IDNO);  // discard the unsaved change
    prompts.AnswerFile(other);
    Dlg().OnOpenTxt();

    EXPECT_EQ(Rows(), (std::vector<Row>{{"a", "b"}}));
    EXPECT_FALSE(ItemEnabled(ids::kUndo));
    EXPECT_FALSE(ItemEnabled(ids::kRedo));
    EXPECT_EQ(ItemText(ids::kUndo), "&Undo\tCtrl+Z");
    FocusTheList();
    // The old step changed row 1, which the new one-row table does not have, so the key must do
    // nothing at all.
    PressKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Rows(), (std::vector<Row>{{"a", "b"}}));
    EXPECT_FALSE(Dlg().Document().IsModified());
}

TEST_F(UndoTest, TheUnsavedMarkFollowsTheSavedState) {
    // The steps build on each other, so their order matters. The save happens one step deep, after
    // "first": undoing to the loaded file is then unsaved, and redoing is saved again. "third"
    // replaces "first" as the only step, so being one step deep no longer means the saved state,
    // and the last undo stays unsaved too.
    const struct {
        const char* step;
        std::function<void()> run;
        bool modified;
    } steps[] = {
        {"changed", [&] { ChangeEntry(0, "first"); }, true},
        {"saved", [&] { Dlg().SendCommand(ids::kSaveCurrent); }, false},
        {"undone after the save", [&] { Dlg().SendCommand(ids::kUndo); }, true},
        {"redone to the saved state", [&] { Dlg().SendCommand(ids::kRedo); }, false},
        {"changed after the save", [&] { ChangeEntry(1, "second"); }, true},
        {"undone to the saved state", [&] { Dlg().SendCommand(ids::kUndo); }, false},
        {"undone past it", [&] { Dlg().SendCommand(ids::kUndo); }, true},
        // A new step where the saved state could be redone leaves no state saved.
        {"changed instead", [&] { ChangeEntry(2, "third"); }, true},
        {"undone to the file as loaded", [&] { Dlg().SendCommand(ids::kUndo); }, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.run();
        EXPECT_EQ(Dlg().Document().IsModified(), s.modified);
        EXPECT_EQ(Dlg().Window()->windowHandle()->title().toStdString(), kCaption + (s.modified ? "*" : ""));
    }
    // The file was written once, while "first" was in the table; the later changes, undos and
    // redos must not have touched it.
    EXPECT_EQ(
        ReadBytes(PathIn("table.txt")),
        LinePairBytes({{"first", "zero"}, {"row1", "one"}, {"row2", "two"}, {"row3", "three"}, {"row4", "four"}}));
}

TEST_F(UndoTest, AChangeTheStackDoesNotHoldDropsTheStepsAndKeepsTheMarkThroughUndo) {
    ChangeEntry(1, "earlier");
    // As when a recovery copy is restored or a command changes the table without a step.
    Dlg().Document().MarkModified();
    EXPECT_FALSE(ItemEnabled(ids::kUndo)) << "the earlier step no longer fits the table";
    // This step goes onto an emptied stack, so the undo takes back row 0 alone and row 1 keeps
    // "earlier".
    ChangeEntry(0, "changed");
    Dlg().SendCommand(ids::kUndo);
    EXPECT_EQ(Rows()[1].id, "earlier");
    // The bottom of the stack is now a table that differs from the file, so reaching it must not
    // clear the mark.
    EXPECT_TRUE(Dlg().Document().IsModified());
}

TEST_F(UndoTest, TextsChangedIsOneStepWhateverItsSize) {
    // Many texts, one of them changed twice.
    std::vector<Row> rows;
    for (int i = 0; i < 200; ++i) rows.push_back({"id" + std::to_string(i), "value" + std::to_string(i)});
    Load(rows);
    std::vector<undo::TextChange> changes;
    std::vector<Row> changed = rows;
    for (int i = 0; i < 200; ++i) {
        // A change holds the row, the column and the old text, so it has to be recorded before the
        // new text is set.
        changes.push_back({i, 1, Dlg().m_list.GetItemText(i, 1)});
        Dlg().Document().SetItemText(i, 1, "new" + std::to_string(i));
        changed[static_cast<std::size_t>(i)].value = "new" + std::to_string(i);
    }
    changes.push_back({7, 0, Dlg().m_list.GetItemText(7, 0)});
    Dlg().Document().SetItemText(7, 0, "twice");
    // Row 7 now has two records for its ID, with the old texts "id7" and "twice". Taken back from
    // last to first they end at "id7"; in the other order "twice" would remain.
    changes.push_back({7, 0, Dlg().m_list.GetItemText(7, 0)});
    Dlg().Document().SetItemText(7, 0, "thrice");
    changed[7].id = "thrice";
    // The table already holds the new texts at this point; the call turns the list into one step
    // with this name.
    Dlg().Document().PushTextsChanged("Import Translations", std::move(changes));

    EXPECT_EQ(ItemText(ids::kUndo), "&Undo Import Translations\tCtrl+Z");
    EXPECT_TRUE(Dlg().Document().IsModified());
    Dlg().SendCommand(ids::kUndo);
    EXPECT_EQ(Rows(), rows);
    EXPECT_FALSE(Dlg().Document().IsModified());
    Dlg().SendCommand(ids::kRedo);
    // The list passed in held only old texts, so redo shows that the new ones, such as "new0" and
    // "thrice", were kept as well.
    EXPECT_EQ(Rows(), changed);
}

}  // namespace
