// SPDX-License-Identifier: GPL-3.0-or-later
// View > Reference Table: the source texts in a third column paired by ID, the rows the
// reference lacks and the rows with problems marked, the translated count below the list
// following every edit, the filter by state, F8 through the problems, and a window that is
// as it was once the reference is closed.
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QTableView>
#include <QWindow>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "Eventually.h"
#include "FilterBar.h"
#include "Keyboard.h"
#include "MainWindowFixture.h"
#include "ShotsFolder.h"
#include "StringTableModel.h"
#include "resource.h"

namespace {

// The order differs from the table's, so pairing by position would give wrong texts. The two DUP
// entries need pairing by occurrence, the first DUP row with "first" and the second with "second",
// and ONLY_REF has no row in the table until a test gives it one.
const std::vector<Row> kReference = {
    {"GREET", "Hello"}, {"RED", "~1Red"}, {"BYE", "Bye^"}, {"DUP", "first"}, {"DUP", "second"}, {"ONLY_REF", "x"},
};
// Rows 0, 3 and 4 are translated; row 2's ID is not in the reference and row 4 lost its ^.
const std::vector<Row> kTable = {
    {"RED", "~1Rot"}, {"GREET", "Hello"}, {"EXTRA", "Extra"}, {"DUP", "erste"}, {"BYE", "Tschuess"}, {"DUP", "second"},
};

// Each test starts with the table open from a file and the reference written to disk but not yet
// opened, so a test can look at the window before and after OpenReference. The rows and columns
// the helpers take are those of the view's model, which leaves out rows a filter hides.
class ReferenceTest : public MainWindowFixture {
protected:
    // The file name is queued in prompts before the command that asks for it; the tests keep this
    // order for every file and message prompt. The table goes through OnOpenTxt, so the title
    // carries its file name.
    void SetUp() override {
        MainWindowFixture::SetUp();
        const std::string table = PathIn("MurvoGerman.txt");
        WriteBytes(table, LinePairBytes(kTable));
        prompts.AnswerFile(table);
        Dlg().OnOpenTxt();
        WriteBytes(ReferencePath(), CanonicalGameFileBytes(kReference));
    }

    std::string ReferencePath() const { return PathIn("MurvoEnglish.bin"); }
    // A fatal assertion in a helper returns from the helper alone, so after a failure here the
    // calling test still goes on.
    void OpenReference() {
        prompts.AnswerFile(ReferencePath());
        Dlg().SendCommand(ids::kOpenReference);
        ASSERT_NE(Dlg().Document().Reference(), nullptr);
    }

    // Fetched anew on each call, so no helper holds on to a model pointer across an open or a
    // close.
    QAbstractItemModel* Model() { return Dlg().m_list.View()->model(); }
    QVariant Cell(int viewRow, int column, int role = Qt::DisplayRole) {
        return Model()->index(viewRow, column).data(role);
    }
    // Column 2 exists only while a reference is open. A row without a source gives an empty string
    // here, so the result has one text for each row shown.
    std::vector<std::string> ReferenceColumn() {
        std::vector<std::string> texts;
        for (int row = 0; row < Model()->rowCount(); ++row) texts.push_back(Cell(row, 2).toString().toStdString());
        return texts;
    }
    // The rows the list marks with a problem icon.
    std::vector<int> MarkedRows() {
        std::vector<int> rows;
        for (int row = 0; row < Model()->rowCount(); ++row)
            if (!Cell(row, 2, Qt::DecorationRole).isNull()) rows.push_back(row);
        return rows;
    }
    // Filtered rows are absent from the model rather than hidden in the view, so walking
    // rowCount() gives just what the filter lets through.
    std::vector<std::string> ShownIds() {
        std::vector<std::string> ids;
        for (int row = 0; row < Model()->rowCount(); ++row) ids.push_back(Cell(row, 0).toString().toStdString());
        return ids;
    }
    std::string Progress() {
        return Dlg().References().ProgressLine() ? Dlg().References().ProgressLine()->text().toStdString()
                                                 : "(no progress line)";
    }
    // Read from the QWindow, so it is the title as passed on towards the window system and not the
    // widget's own property.
    std::string Title() { return Dlg().Window()->windowHandle()->title().toStdString(); }
    // Goes the user's way, by click, typing and Apply, so the count and marks are refreshed by the
    // command itself and not by the test.
    void ApplyValue(int row, const QString& value) {
        ClickRow(row);
        Type(ids::kValueBox, value);
        Dlg().SendCommand(ids::kApply);
    }
    // Activation is asynchronous in Qt and a window's shortcuts fire only while it is active, so a
    // key pressed without this wait could be lost.
    void FocusTheWindow() {
        Dlg().Window()->activateWindow();
        ASSERT_EVENTUALLY_EQ(QApplication::activeWindow(), Dlg().Window());
    }
};

TEST_F(ReferenceTest, ShowsTheSourceOfEachRowByIdAndMarksTheRowsItLacks) {
    EXPECT_FALSE(Dlg().MenuItem(ids::kCloseReference)->isEnabled());
    // The Loading window shows each step of the open: read, found by ID, paired.
    std::vector<std::uint32_t> positions;
    bool windowShown = false;
    // The observer runs during the open, the one time the Loading window can be seen. Once
    // windowShown is true it stays true, whatever later positions find.
    Dlg().m_loadingDlg.m_progress.SetPositionObserver([&](std::uint32_t position) {
        positions.push_back(position);
        windowShown = windowShown || (Dlg().m_loadingDlg.Window() && Dlg().m_loadingDlg.Window()->isVisible());
    });
    OpenReference();
    // Removed before the test ends, because the lambda holds references to this test's local
    // variables.
    Dlg().m_loadingDlg.m_progress.SetPositionObserver({});
    // 0 is the start, and 1 to 3 are the three steps done, each told once and in order.
    EXPECT_EQ(positions, (std::vector<std::uint32_t>{0, 1, 2, 3}));
    EXPECT_TRUE(windowShown);
    EXPECT_EQ(Dlg().m_loadingDlg.Window(), nullptr);
    ASSERT_EQ(Model()->columnCount(), 3);
    EXPECT_EQ(Model()->headerData(2, Qt::Horizontal).toString(), "Reference");
    // In the table's order: the empty text is EXTRA, and the last row, the second DUP, gets the
    // second DUP source.
    EXPECT_EQ(ReferenceColumn(), (std::vector<std::string>{"~1Red", "Hello", "", "first", "Bye^", "second"}));
    // Row 1 equals its source and so is untranslated, yet that is no problem and gets no icon.
    EXPECT_EQ(MarkedRows(), (std::vector<int>{2, 4}));
    EXPECT_EQ(Cell(2, 2, Qt::ToolTipRole).toString().toStdString(), "<p>not in the reference</p>");
    EXPECT_TRUE(Cell(4, 2, Qt::ToolTipRole).toString().startsWith("<p>^ count differs: 1 in the source, 0 in"));
    EXPECT_TRUE(Cell(1, 2, Qt::BackgroundRole).isNull());
    EXPECT_FALSE(Cell(2, 2, Qt::BackgroundRole).isNull()) << "the row the reference lacks is marked";
    // Rows 0, 3 and 4 differ from their sources. Rows 1 and 5 are the same as theirs, and row 2
    // has no source to differ from.
    EXPECT_EQ(Progress(), "3 of 6 translated");
    EXPECT_TRUE(Dlg().References().ProgressLine()->isVisible());
    EXPECT_EQ(Title(), "Brannox Text Editor version 1.2 - MurvoGerman.txt (reference: MurvoEnglish.bin)");
    EXPECT_TRUE(Dlg().MenuItem(ids::kCloseReference)->isEnabled());
    ClickRow(4);
    SaveShot(Dlg().Window(), "main-window-reference.png");

    // A save writes the table alone.
    const std::string referenceBytes = ReadBytes(ReferencePath());
    prompts.AnswerFile(PathIn("saved.txt"));
    Dlg().OnSaveTxt();
    EXPECT_EQ(ReadBytes(PathIn("saved.txt")), LinePairBytes(kTable));
    EXPECT_EQ(ReadBytes(ReferencePath()), referenceBytes);

    // A new table is paired anew.
    Load({{"ONLY_REF", "y"}, {"NEW", ""}});
    EXPECT_EQ(ReferenceColumn(), (std::vector<std::string>{"x", ""}));
    // The total is the number of reference entries, not of table rows: this table has two rows,
    // and the count is still out of 6. Only ONLY_REF counts, as "y" differs from "x".
    EXPECT_EQ(Progress(), "1 of 6 translated");
}

// A missing file, and a FIFO, whose read would wait for a writer and hang the window.
TEST_F(ReferenceTest, AFailedOpenSaysWhyAndLeavesEverythingAsItWas) {
    const std::string fifo = PathIn("MurvoFifo.bin");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string missing = PathIn("MurvoMissing.bin");
    // An empty reason means that only the path is looked for in the message; the FIFO's message is
    // compared whole.
    for (const auto& [path, reason] :
         {std::pair{missing, std::string()},
          std::pair{fifo, "Cannot open " + fifo + ": it is a FIFO, not a regular file, so it is not read."}}) {
        // Cleared on each pass, so that the size check below counts this open's messages only.
        prompts.messages.clear();
        prompts.AnswerFile(path);
        prompts.AnswerMessage(IDOK);
        Dlg().SendCommand(ids::kOpenReference);
        ASSERT_EQ(prompts.messages.size(), 1u) << path;
        EXPECT_NE(prompts.messages[0].text.find(path), std::string::npos) << prompts.messages[0].text;
        if (!reason.empty()) {
            EXPECT_EQ(prompts.messages[0].text, reason);
        }
        EXPECT_EQ(Dlg().Document().Reference(), nullptr);
        EXPECT_EQ(Model()->columnCount(), 2);
        EXPECT_EQ(Dlg().References().ProgressLine(), nullptr);
        EXPECT_EQ(Title(), "Brannox Text Editor version 1.2 - MurvoGerman.txt");
        EXPECT_EQ(Dlg().m_loadingDlg.Window(), nullptr);
    }
}

TEST_F(ReferenceTest, ATextFileOpensAsAReferenceAndALastLineLeftOutIsTold) {
    const std::string text = PathIn("english.txt");
    // Two whole pairs and then a fifth line with no partner.
    WriteBytes(text, LinePairBytes({{"GREET", "Hallo"}, {"RED", "~1Rot"}}) + "stray\r\n");
    prompts.AnswerFile(text);
    prompts.AnswerMessage(IDOK);
    Dlg().SendCommand(ids::kOpenReference);
    ASSERT_NE(Dlg().Document().Reference(), nullptr);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, text + " was opened as the reference, but the last line of " + text +
                                            " has no pair, so it was left out.");
    // The pairs before the stray line are kept and used; the four rows whose IDs this reference
    // lacks stay empty.
    EXPECT_EQ(ReferenceColumn(), (std::vector<std::string>{"~1Rot", "Hallo", "", "", "", ""}));
}

// What the user sees of the main window: its size, every control's kind, place, text and
// state, the list's columns, and the title.
std::vector<std::string> WindowAsSeen(CStringTableDlg& dlg) {
    // Only direct children of the client area are listed. The progress line still exists, hidden,
    // after a close, so it would show up as an extra entry in the comparison if it were one of
    // them.
    std::vector<std::string> seen;
    const QSize size = dlg.Window()->size();
    seen.push_back("window " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
    for (QWidget* control : dlg.ClientArea()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect at = control->geometry();
        seen.push_back(std::string(control->metaObject()->className()) + " " + std::to_string(at.x()) + "," +
                       std::to_string(at.y()) + " " + std::to_string(at.width()) + "x" + std::to_string(at.height()) +
                       " \"" + control->property("text").toString().toStdString() + "\"" +
                       (control->isEnabled() ? " on" : " off") + (control->isVisible() ? "" : " hidden"));
    }
    const QAbstractItemModel* model = dlg.m_list.View()->model();
    for (int column = 0; column < model->columnCount(); ++column)
        seen.push_back("column \"" + model->headerData(column, Qt::Horizontal).toString().toStdString() + "\" " +
                       std::to_string(dlg.m_list.View()->columnWidth(column)));
    seen.push_back("title " + dlg.Window()->windowHandle()->title().toStdString());
    return seen;
}

TEST_F(ReferenceTest, ClosingTheReferenceLeavesTheWindowAsItWasWithoutOne) {
    ClickRow(1);
    const std::vector<std::string> before = WindowAsSeen(Dlg());
    ASSERT_EQ(Model()->columnCount(), 2);
    EXPECT_EQ(Dlg().References().ProgressLine(), nullptr) << "no progress line without a reference";
    OpenReference();
    EXPECT_NE(WindowAsSeen(Dlg()), before);
    // The bar is opened and closed while the reference is there, so the later comparison also
    // covers what the bar may leave behind.
    Dlg().Filter().OnFilter();
    EXPECT_TRUE(Dlg().Filter().Bar()->UntranslatedBox()->isVisible());
    Dlg().Filter().Bar()->Close();
    Dlg().SendCommand(ids::kCloseReference);
    EXPECT_EQ(Dlg().Document().Reference(), nullptr);
    EXPECT_EQ(WindowAsSeen(Dlg()), before);
    EXPECT_FALSE(Dlg().References().ProgressLine()->isVisible());
    EXPECT_FALSE(Dlg().MenuItem(ids::kCloseReference)->isEnabled());
    // Opened again without a reference, the same bar must drop both state boxes, since neither
    // state has a meaning without sources.
    Dlg().Filter().OnFilter();
    EXPECT_FALSE(Dlg().Filter().Bar()->UntranslatedBox()->isVisible());
    EXPECT_FALSE(Dlg().Filter().Bar()->ProblemsBox()->isVisible());
}

// Declared ahead to break a circle: EditCase's function takes the fixture by reference, and the
// fixture's base class is built on EditCase.
class ReferenceEditTest;

// One edit and the state expected after it. The marked rows are numbered as they stand after the
// edit, so a deletion shifts them.
struct EditCase {
    const char* name;
    std::function<void(ReferenceEditTest&)> edit;
    std::string progress;
    std::vector<int> marked;
};

// The using declarations make the fixture's protected helpers public, because the lambdas in
// kEdits are not members and could not call them otherwise.
class ReferenceEditTest : public ReferenceTest, public testing::WithParamInterface<EditCase> {
public:
    using ReferenceTest::ApplyValue;
    using ReferenceTest::ClickRow;
    using ReferenceTest::Dlg;
    using ReferenceTest::PathIn;
    using ReferenceTest::prompts;
    using ReferenceTest::ReplaceAll;
    using ReferenceTest::RunAdvancedEdit;
    using ReferenceTest::Type;
    using ReferenceTest::WriteBytes;
};

// The count and the marks follow each kind of edit, for the rows it changed.
TEST_P(ReferenceEditTest, TheCountAndTheMarksFollowTheEdit) {
    OpenReference();
    GetParam().edit(*this);
    EXPECT_EQ(Progress(), GetParam().progress);
    EXPECT_EQ(MarkedRows(), GetParam().marked);
}

// Each case starts from "3 of 6 translated" with rows 2 and 4 marked. A case that expects this
// same state, such as an undo, checks that the edit's effect on both was taken back.
const EditCase kEdits[] = {
    {"ApplyMendsAProblem", [](ReferenceEditTest& t) { t.ApplyValue(4, "Tschuess^"); }, "3 of 6 translated", {2}},
    {"ApplyTranslates", [](ReferenceEditTest& t) { t.ApplyValue(1, "Hallo"); }, "4 of 6 translated", {2, 4}},
    {"ApplyEmptiesAValue", [](ReferenceEditTest& t) { t.ApplyValue(0, ""); }, "2 of 6 translated", {0, 2, 4}},
    {"ApplyGivesAnIdTheReferenceHas",
     [](ReferenceEditTest& t) {
         // The value "Extra" differs from the source "x", so with the new ID the row both loses
         // its mark and joins the count.
         t.ClickRow(2);
         t.Type(ids::kIdBox, "ONLY_REF");
         t.Dlg().SendCommand(ids::kApply);
     },
     "4 of 6 translated",
     {4}},
    {"ApplyMovesADuplicatesPair",
     [](ReferenceEditTest& t) {
         // OTHER is not in the reference, so row 3 leaves the count and gains a mark, while row 5
         // joins the count: 3 - 1 + 1 = 3.
         t.ClickRow(3);
         t.Type(ids::kIdBox, "OTHER");
         t.Dlg().SendCommand(ids::kApply);
     },
     // Row 5 is now the first DUP, and "second" differs from "first".
     "3 of 6 translated",
     {2, 3, 4}},
    {"Advanced",
     [](ReferenceEditTest& t) {
         t.ClickRow(4);
         // The tag supplies the ^ that the source "Bye^" asks for, which clears the mark. The row
         // counted as translated before, so the count stays.
         t.RunAdvancedEdit(ids::kAdvanced, "BYE", "Tsch<ASCIINewline>uess");
     },
     "3 of 6 translated",
     {2}},
    {"Add", [](ReferenceEditTest& t) { t.RunAdvancedEdit(ids::kAdd, "ONLY_REF", "neu"); }, "4 of 6 translated", {2, 4}},
    {"Delete",
     [](ReferenceEditTest& t) {
         // Delete works on checked rows and asks first. With row 0 gone, the marks on 2 and 4 move
         // to 1 and 3, and the count loses one while its total stays 6.
         t.Dlg().Document().SetCheck(0, true);
         t.prompts.AnswerMessage(IDOK);
         t.Dlg().SendCommand(ids::kDelete);
     },
     "2 of 6 translated",
     {1, 3}},
    {"ReplaceAll", [](ReferenceEditTest& t) { t.ReplaceAll("e", "E"); }, "5 of 6 translated", {2, 4}},
    {"ImportTranslations",
     [](ReferenceEditTest& t) {
         // The file changes rows 1 and 4 only: GREET becomes a translation, and BYE gets its ^
         // back.
         t.WriteBytes(t.PathIn("de.csv"),
                      "\xEF\xBB\xBFID,Source,Target\r\nGREET,Hello,Hallo\r\nBYE,Bye^,Tschuess^\r\n");
         t.prompts.AnswerFile(t.PathIn("de.csv"));
         t.prompts.AnswerMessage(IDOK);
         t.Dlg().SendCommand(ids::kImportTranslations);
     },
     "4 of 6 translated",
     {2}},
    {"UndoOfApply",
     [](ReferenceEditTest& t) {
         t.ApplyValue(4, "Tschuess^");
         t.Dlg().SendCommand(ids::kUndo);
     },
     "3 of 6 translated",
     {2, 4}},
    {"UndoAndRedoOfReplaceAll",
     [](ReferenceEditTest& t) {
         // "Hello" and "second" become "HEllo" and "sEcond", which differ from their sources, so
         // rows 1 and 5 join the count: 3 + 2 = 5. After undo and redo the same must hold.
         t.ReplaceAll("e", "E");
         t.Dlg().SendCommand(ids::kUndo);
         t.Dlg().SendCommand(ids::kRedo);
     },
     "5 of 6 translated",
     {2, 4}},
    {"UndoOfDelete",
     [](ReferenceEditTest& t) {
         t.Dlg().Document().SetCheck(0, true);
         t.prompts.AnswerMessage(IDOK);
         t.Dlg().SendCommand(ids::kDelete);
         t.Dlg().SendCommand(ids::kUndo);
     },
     "3 of 6 translated",
     {2, 4}},
};

// The case names become test names, so they must be unique and made of letters, digits and
// underscores. The Edits prefix is part of the suite's name.
INSTANTIATE_TEST_SUITE_P(Edits, ReferenceEditTest, testing::ValuesIn(kEdits),
                         [](const testing::TestParamInfo<EditCase>& info) { return info.param.name; });

TEST_F(ReferenceTest, F8AndShiftF8WalkTheRowsWithProblemsAndWrapAround) {
    OpenReference();
    FocusTheWindow();
    // The marked rows are 2 and 4: forward past 4 comes back to 2, and backward from 2 goes round
    // to 4.
    const std::vector<std::pair<bool, int>> steps = {{true, 2}, {true, 4}, {true, 2}, {false, 4}, {false, 2}};
    for (const auto& [forward, row] : steps) {
        PressKey(Qt::Key_F8, forward ? Qt::NoModifier : Qt::ShiftModifier);
        // Document, list, ID box and view must all agree on the row. Table and view rows have the
        // same numbers here because no filter is on.
        ASSERT_EQ(Dlg().Document().Current(), row);
        EXPECT_EQ(Dlg().m_list.GetSelectionMark(), row);
        EXPECT_EQ(BoxBytes(ids::kIdBox), kTable[static_cast<std::size_t>(row)].id);
        EXPECT_EQ(Dlg().m_list.View()->currentIndex().row(), row);
    }
    // Within a filter, the walk keeps to the rows shown.
    Dlg().Filter().OnFilter();
    Dlg().Filter().Bar()->Box()->setText("e");  // rows 0 (RED), 1 (GREET), 2 (EXTRA), 4 (BYE)
    ClickRow(3);
    Dlg().SendCommand(ids::kNextProblem);
    EXPECT_EQ(Dlg().Document().Current(), 4);

    // GREET is the one row left, and it has no problem, so the command has nowhere to go and tells
    // the user so.
    Dlg().Filter().Bar()->Box()->setText("GREET");
    prompts.AnswerMessage(IDOK);
    Dlg().SendCommand(ids::kNextProblem);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "No entry shown has a problem.");
}

TEST_F(ReferenceTest, TheFilterKeepsUntranslatedRowsOrRowsWithProblemsWithinItsText) {
    OpenReference();
    Dlg().Filter().OnFilter();
    widgets::FilterBar& bar = *Dlg().Filter().Bar();
    bar.UntranslatedBox()->setChecked(true);
    // Untranslated takes in rows equal to their source, GREET and the second DUP, and also EXTRA,
    // which has no source.
    EXPECT_EQ(ShownIds(), (std::vector<std::string>{"GREET", "EXTRA", "DUP"}));
    bar.ProblemsBox()->setChecked(true);
    // With both boxes ticked a row must meet both conditions. BYE has a problem but is translated,
    // so it drops out.
    EXPECT_EQ(ShownIds(), std::vector<std::string>{"EXTRA"});
    SaveShot(Dlg().Window(), "main-window-reference-filter.png");
    bar.UntranslatedBox()->setChecked(false);
    EXPECT_EQ(ShownIds(), (std::vector<std::string>{"EXTRA", "BYE"}));
    // The text ignores case and narrows the rows further: EXTRA has a problem too but does not
    // match.
    bar.Box()->setText("bye");
    EXPECT_EQ(ShownIds(), std::vector<std::string>{"BYE"});
    EXPECT_EQ(bar.CountText(), "1 of 6");
    // Mending the row takes it out of the rows shown.
    Dlg().MakeCurrent(4);
    Type(ids::kValueBox, "Tschuess^");
    Dlg().SendCommand(ids::kApply);
    EXPECT_TRUE(ShownIds().empty());
    // Closing the reference ends the filter by state; the text stays.
    Dlg().SendCommand(ids::kCloseReference);
    // The box must be cleared along with the reference. BYE, hidden a moment ago for having no
    // problem, shows again because only the text "bye" still filters.
    EXPECT_FALSE(bar.ProblemsBox()->isChecked());
    EXPECT_EQ(ShownIds(), std::vector<std::string>{"BYE"});
}

}  // namespace
