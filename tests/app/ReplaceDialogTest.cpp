// SPDX-License-Identifier: GPL-3.0-or-later
// Find and Replace through its buttons: the hits it makes current in the main window, the texts
// it changes, its messages and its refusals.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <cstdlib>

#include "FilterBar.h"
#include "MainWindowFixture.h"
#include "ReplaceCommands.h"
#include "ReplaceDialog.h"
#include "ShotsFolder.h"

namespace {

// Works the find-and-replace dialog through its child widgets, found by object name, and compares
// the table, the list and the scripted messages after the clicks. The fixture loads these three
// rows into a main window and opens the dialog before each of its tests. The rows hold "gate" once
// in the value of row 0, twice in the value of row 2 and once inside an ID. The last test has no
// main window and gives the dialog a bare table and a hook.
const std::vector<Row> kRows = {
    {"MENU_gate", "a gate"},
    {"x", "y"},
    {"z", "GATE gate"},
};

class ReplaceDialogTest : public MainWindowFixture {
protected:
    // The dialog is a child of the main window, which owns it, so replace_ is a borrowed pointer.
    // A failed assertion here keeps the test body from running.
    void SetUp() override {
        MainWindowFixture::SetUp();
        Load(kRows);
        OnReplace(Dlg());
        replace_ = Dlg().Window()->findChild<CReplaceDialog*>();
        ASSERT_NE(replace_, nullptr);
        ASSERT_TRUE(replace_->isVisible());
    }

    template <typename Widget>
    Widget* Control(const char* name) {
        Widget* widget = replace_->findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Replaces a box's text as typing does.
    void TypeInto(const char* box, const QString& text) {
        QLineEdit* edit = Control<QLineEdit>(box);
        edit->setFocus();
        edit->selectAll();
        edit->insert(text);
    }
    // A click near the left end, where the check boxes and radio buttons draw their mark.
    void Click(const char* name) {
        QAbstractButton* button = Control<QAbstractButton>(name);
        const int middle = button->height() / 2;
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(middle, middle));
    }
    // Clicks a button that shows one message; returns its text.
    std::string ClickForMessage(const char* button) {
        // Counting before the click lets the check demand exactly one new message. The answer is
        // queued first because the message comes up while the click is still being handled.
        const std::size_t before = prompts.messages.size();
        prompts.AnswerMessage(IDOK);
        Click(button);
        EXPECT_EQ(prompts.messages.size(), before + 1) << button;
        return prompts.messages.size() > before ? prompts.messages.back().text : std::string();
    }

    CReplaceDialog* replace_ = nullptr;
};

TEST_F(ReplaceDialogTest, FindNextMakesEachHitsRowCurrentThenStartsAgainAtTheTop) {
    TypeInto("findBox", "gate");
    // Case is ignored, so "GATE gate" gives two hits and row 2 stays current for two clicks. The
    // "gate" in the ID of row 0 gives none, as only values are searched by default.
    const std::vector<int> expectedRows = {0, 2, 2};
    for (const int row : expectedRows) {
        Click("findNextButton");
        EXPECT_EQ(Dlg().Document().Current(), row);
        EXPECT_EQ(Dlg().m_list.GetSelectionMark(), row);
        EXPECT_EQ(BoxBytes(ids::kValueBox), kRows[static_cast<std::size_t>(row)].value);
    }
    EXPECT_EQ(ClickForMessage("findNextButton"), "End of list reached");
    Click("findNextButton");
    EXPECT_EQ(Dlg().Document().Current(), 0);
    EXPECT_FALSE(Dlg().Document().IsModified());
}

TEST_F(ReplaceDialogTest, AHitInARowTheFilterHidesClearsTheFilterSoTheListShowsIt) {
    Dlg().Filter().OnFilter();
    Dlg().Filter().Bar()->Box()->setText("y");
    ASSERT_EQ(Dlg().m_list.GetShownCount(), 1);
    TypeInto("findBox", "gate");
    Click("findNextButton");
    EXPECT_EQ(Dlg().Document().Current(), 0);
    EXPECT_EQ(Dlg().m_list.FilteredRows(), nullptr);
    EXPECT_EQ(Dlg().m_list.GetShownCount(), 3);
    EXPECT_EQ(Dlg().m_list.View()->currentIndex().row(), 0);
}

TEST_F(ReplaceDialogTest, ReplaceChangesTheCurrentHitThenFindsTheNext) {
    TypeInto("findBox", "gate");
    // The new text contains the find text, so a search that went on from the start of an
    // insertion, not from its end, would hit the same place again.
    TypeInto("replaceBox", "gate door");
    // Without a current hit, Replace only finds one.
    Click("replaceButton");
    EXPECT_EQ(Dlg().Document().Current(), 0);
    EXPECT_EQ(Rows(), kRows);

    // Row 0 has its only hit replaced and the search moves on to row 2, whose two hits take a
    // click each.
    Click("replaceButton");
    EXPECT_EQ(Dlg().m_list.GetItemText(0, 1), "a gate door");
    EXPECT_TRUE(Dlg().Document().IsModified());
    EXPECT_EQ(Dlg().Document().Current(), 2);
    Click("replaceButton");
    EXPECT_EQ(Dlg().m_list.GetItemText(2, 1), "gate door gate");
    // The inserted "gate" is never a hit of its own: the last replacement finds no more.
    EXPECT_EQ(ClickForMessage("replaceButton"), "End of list reached");
    EXPECT_EQ(Dlg().m_list.GetItemText(2, 1), "gate door gate door");
    EXPECT_EQ(Dlg().m_list.GetItemText(0, 1), "a gate door");
}

TEST_F(ReplaceDialogTest, ReplaceAllTellsTheCountsAndTheBoxesShowTheNewTexts) {
    // Row 2 is put into the boxes first, so the check of the value box below shows that a
    // replacement also refreshes the entry on display.
    ClickRow(2);
    TypeInto("findBox", "gate");
    TypeInto("replaceBox", "door");
    Click("bothRadio");
    Click("wholeWordsCheck");
    SaveShot(replace_, "replace.png");
    // One hit in "a gate" and two in "GATE gate" make 3 in 2 entries. "MENU_gate" stays although
    // IDs are searched too, because the underscore counts as part of the word.
    EXPECT_EQ(ClickForMessage("replaceAllButton"), "3 replacements in 2 entries.");
    const std::vector<Row> expected = {{"MENU_gate", "a door"}, {"x", "y"}, {"z", "door door"}};
    EXPECT_EQ(Rows(), expected);
    EXPECT_TRUE(Dlg().Document().IsModified());
    EXPECT_EQ(BoxBytes(ids::kValueBox), "door door");
    EXPECT_FALSE(Enabled(ids::kApply));
}

TEST_F(ReplaceDialogTest, WithTagsATagFindsItsCodeAndInsertsOne) {
    Load({{"A", "one~1two"}, {"B", "~1"}});
    TypeInto("findBox", "<TextColor1>");
    TypeInto("replaceBox", "<ASCIINewline>");
    // Until the check box is set the tag is searched for letter by letter, and no row contains it.
    // With tags it stands for ~1 and the replacement for ^, once in each row.
    EXPECT_EQ(ClickForMessage("replaceAllButton"), "0 replacements in 0 entries.");
    Click("withTagsCheck");
    EXPECT_EQ(ClickForMessage("replaceAllButton"), "2 replacements in 2 entries.");
    const std::vector<Row> expected = {{"A", "one^two"}, {"B", "^"}};
    EXPECT_EQ(Rows(), expected);
}

TEST_F(ReplaceDialogTest, ALineFeedIntoAnIdIsRefusedNamingTheEntry) {
    TypeInto("findBox", "_");
    TypeInto("replaceBox", "<HexNewline>");
    Click("bothRadio");
    Click("withTagsCheck");
    const std::string refusal =
        "Cannot replace: the ID of entry 1 (ID \"MENU_gate\") would hold a line feed. Nothing was replaced.";
    EXPECT_EQ(ClickForMessage("replaceAllButton"), refusal);
    EXPECT_EQ(prompts.messages.back().type, MB_OK | MB_ICONWARNING);
    // Replace acts only on a current hit, so Find Next has to supply one before the refusal can
    // come. Entry 1 in the message is row 0, counted from one.
    Click("findNextButton");
    EXPECT_EQ(ClickForMessage("replaceButton"), refusal);
    EXPECT_EQ(Rows(), kRows);
    EXPECT_FALSE(Dlg().Document().IsModified());
}

TEST_F(ReplaceDialogTest, TheButtonsWaitForAFindTextAndCloseHidesTheWindow) {
    EXPECT_FALSE(Control<QAbstractButton>("findNextButton")->isEnabled());
    EXPECT_FALSE(Control<QAbstractButton>("replaceAllButton")->isEnabled());
    TypeInto("findBox", "x");
    EXPECT_TRUE(Control<QAbstractButton>("replaceAllButton")->isEnabled());
    Click("closeButton");
    EXPECT_FALSE(replace_->isVisible());
    // Opened again, it is the same window, its texts kept.
    OnReplace(Dlg());
    EXPECT_EQ(Dlg().Window()->findChildren<CReplaceDialog*>().size(), 1);
    EXPECT_TRUE(replace_->isVisible());
    EXPECT_EQ(Control<QLineEdit>("findBox")->text(), "x");
}

// The hook for undo hears every changed text with what it held before, and nothing else.
TEST(ReplaceDialogHooksTest, TableChangedHearsTheOldTextsOfTheChangedTextsOnly) {
    TableDocument table;
    for (const char* id : {"gate", "wall", "a gate"}) table.InsertItem(static_cast<int>(table.Count()), id);
    // The hook assigns and does not append, so this holds the changes of the last call only. It is
    // declared before the dialog, whose hook refers to it.
    std::vector<murvo::TextChange> heard;
    CReplaceDialog dialog(
        table, {{}, [&heard](ReplaceKind, const std::vector<murvo::TextChange>& changes) { heard = changes; }, {}});
    ScriptedPrompts prompts;
    prompts.AnswerMessage(IDOK);
    dialog.show();
    dialog.findChild<QLineEdit*>("findBox")->insert("gate");
    dialog.findChild<QAbstractButton*>("idsRadio")->click();
    dialog.findChild<QAbstractButton*>("replaceAllButton")->click();
    // "wall" has no hit and is left out. The replace box was never filled, so "a gate" ends as "a
    // ".
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].row, 0);
    EXPECT_EQ(heard[0].before, "gate");
    EXPECT_EQ(heard[1].row, 2);
    EXPECT_EQ(heard[1].before, "a gate");
    EXPECT_EQ(table.Text(2, murvo::StringTable::kIdColumn), "a ");
}

}  // namespace
