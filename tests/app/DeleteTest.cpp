// SPDX-License-Identifier: GPL-3.0-or-later
// Delete: which entries the check marks and the selection mark name, the questions, and the
// count, the mark and the boxes afterwards.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "MainWindowFixture.h"
#include "Prompts.h"
#include "ShotsFolder.h"

namespace {

// Row 5 has a tab in its id and a tab and a newline in its value, so the question, the list and
// the boxes are compared on bytes that a display could easily alter. The cases below name rows by
// their index in this table.
const std::vector<Row> kRows = {
    {"row0", "zero"},  {"row1", "one"},  {"row2", "two"},
    {"row3", "three"}, {"row4", "four"}, {"tab\tid", "a\ttab, ^ and ~1 codes\nkept"},
};

// Negative, so it can't be mistaken for a row index.
constexpr int kNoClick = -1;
// Must differ from IDOK and IDCANCEL: the test goes by it both to queue no answer and to expect no
// question.
constexpr int kNotAsked = 0;

// A check mark outranks the clicked row: clicked decides the question only when checked is empty.
// The remaining indices are in list order, since they are compared with the rows one by one.
struct DeleteCase {
    const char* name;
    std::vector<int> checked;
    int clicked;  // the row clicked before Delete, or kNoClick
    int answer;   // IDOK, IDCANCEL or kNotAsked
    std::string question;
    std::vector<int> remaining;  // indices into kRows
};

// The texts go in unescaped, so for row 5 the question itself contains the tabs and the newline.
// Deleting one checked row and deleting the clicked row lead to this same wording.
std::string QuestionForOne(const Row& row) {
    return "Are you sure you want to delete the item with:\nID:\t" + row.id + "\nValue:\t" + row.value;
}

// In ThreeCheckedOk rows 1, 3 and 4 are checked while row 0 is clicked: the question counts 3, row
// 0 survives, and rows 0, 2 and 5 are left. kRows has to be defined above, because QuestionForOne
// reads it while this table is initialised.
const DeleteCase kCases[] = {
    {"ThreeCheckedOk", {1, 3, 4}, 0, IDOK, "Are you sure you want to delete all of these 3 items?", {0, 2, 5}},
    {"TwoCheckedCancel",
     {1, 2},
     3,
     IDCANCEL,
     "Are you sure you want to delete all of these 2 items?",
     {0, 1, 2, 3, 4, 5}},
    {"OneCheckedWhileAnotherIsSelected", {2}, 4, IDOK, QuestionForOne(kRows[2]), {0, 1, 3, 4, 5}},
    {"OneCheckedCancel", {2}, kNoClick, IDCANCEL, QuestionForOne(kRows[2]), {0, 1, 2, 3, 4, 5}},
    {"NoneCheckedAndNoMark", {}, kNoClick, kNotAsked, "", {0, 1, 2, 3, 4, 5}},
    {"NoneCheckedTheClickedRowByteForByte", {}, 5, IDOK, QuestionForOne(kRows[5]), {0, 1, 2, 3, 4}},
};

class DeleteTest : public MainWindowFixture, public ::testing::WithParamInterface<DeleteCase> {
protected:
    // Reads the label through Qt's property system, so the test needs no cast to the control's
    // class.
    std::string CountLabel() { return Dlg().GetDlgItem(ids::kCountLabel)->property("text").toString().toStdString(); }
    // Sets the mark through the document, without a mouse click that would be a second way of
    // choosing a row.
    void Check(int row) { Dlg().Document().SetCheck(row, true); }
};

TEST_P(DeleteTest, AsksThenRemovesOnlyOnOk) {
    const DeleteCase& c = GetParam();
    Load(kRows);
    if (c.clicked != kNoClick) ClickRow(c.clicked);
    for (int row : c.checked) Check(row);
    // Text typed but never applied. The boxes must show row 0 at the end, so the test also proves
    // that this text is dropped, even after Cancel or when nothing is asked.
    Type(ids::kValueBox, "unapplied");
    // The answer is queued before the command, because the question is asked and answered inside
    // SendCommand.
    if (c.answer != kNotAsked) prompts.AnswerMessage(c.answer);

    Dlg().SendCommand(ids::kDelete);

    if (c.answer == kNotAsked) {
        EXPECT_TRUE(prompts.messages.empty());
    } else {
        // ASSERT and not EXPECT, since the next lines index the first message.
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text, c.question);
        EXPECT_EQ(prompts.messages[0].caption, "Warning");
        EXPECT_EQ(prompts.messages[0].type, MB_OKCANCEL | MB_ICONQUESTION);
    }
    std::vector<Row> expected;
    for (int index : c.remaining) expected.push_back(kRows[static_cast<std::size_t>(index)]);
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(Dlg().Document().Count(), expected.size());
    EXPECT_EQ(CountLabel(), std::to_string(expected.size()));
    // After Cancel the check marks stay; after OK none is left.
    for (std::size_t row = 0; row < c.remaining.size(); ++row) {
        // Maps a surviving row back to its index in kRows. In TwoCheckedCancel rows 1 and 2 must
        // still be marked; after OK no index in remaining is also in checked, so 0 is expected
        // throughout.
        const bool wasChecked = std::find(c.checked.begin(), c.checked.end(), c.remaining[row]) != c.checked.end();
        EXPECT_EQ(Dlg().m_list.GetCheck(static_cast<int>(row)), wasChecked ? 1 : 0) << "row " << row;
    }
    // Whatever happened, the boxes now hold row 0 and Apply is off.
    EXPECT_EQ(Dlg().m_list.GetSelectionMark(), 0);
    EXPECT_EQ(Dlg().Document().Current(), 0);
    // front() needs at least one row left; the smallest case, ThreeCheckedOk, leaves three.
    EXPECT_EQ(Box(ids::kIdBox)->text().toStdString(), expected.front().id);
    EXPECT_EQ(Box(ids::kValueBox)->text().toStdString(), expected.front().value);
    EXPECT_FALSE(Enabled(ids::kApply));
    EXPECT_TRUE(Enabled(ids::kAdvanced));
    // Only a real removal counts as a change: 3 < 6 after ThreeCheckedOk, but 6 < 6 is false after
    // Cancel.
    EXPECT_EQ(Dlg().Document().IsModified(), expected.size() < kRows.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, DeleteTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// This and the tests below are TEST_F on the parameterized fixture, so they must not call
// GetParam(), which has a value only in TEST_P.
TEST_F(DeleteTest, OnceEveryRowIsGoneTheQuestionHasEmptyTextsAndRemovesNothing) {
    Load({kRows[0], kRows[1]});
    Check(0);
    Check(1);
    prompts.AnswerMessage(IDOK);
    Dlg().SendCommand(ids::kDelete);
    ASSERT_EQ(Dlg().Document().Count(), 0u);

    prompts.AnswerMessage(IDOK);
    Dlg().SendCommand(ids::kDelete);

    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[1].text, "Are you sure you want to delete the item with:\nID:\t\nValue:\t");
    EXPECT_EQ(Dlg().Document().Count(), 0u);
    EXPECT_EQ(CountLabel(), "0");
    EXPECT_EQ(Box(ids::kIdBox)->text(), "");
    EXPECT_EQ(Box(ids::kValueBox)->text(), "");
}

TEST_F(DeleteTest, WithNoneCheckedTheRowMovedToByKeyboardIsTheOneAskedAboutAndRemoved) {
    Load(kRows);
    ClickRow(1);
    // Two steps down from the clicked row 1 lead to row 3, the row the question must name.
    QTest::keyClick(Dlg().m_list.View(), Qt::Key_Down);
    QTest::keyClick(Dlg().m_list.View(), Qt::Key_Down);
    EXPECT_EQ(Box(ids::kIdBox)->text(), "row3") << "a keyboard move takes the row into the boxes as a click does";

    prompts.AnswerMessage(IDOK);
    Dlg().SendCommand(ids::kDelete);

    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, QuestionForOne(kRows[3]));
    EXPECT_EQ(Rows(), (std::vector<Row>{kRows[0], kRows[1], kRows[2], kRows[4], kRows[5]}));
}

TEST_F(DeleteTest, AfterADeletionAddAppendsAfterTheLastRemainingRow) {
    Load(kRows);
    Check(0);
    Check(5);
    prompts.AnswerMessage(IDOK);
    Dlg().SendCommand(ids::kDelete);

    // The add dialog holds up SendCommand until it is closed, so the work in it is scheduled first
    // and runs from the dialog's own event loop. The text put into control 1004 comes back as the
    // new row's id, with an empty value.
    QTimer::singleShot(0, [&] {
        CAdvancedEdit& edit = Dlg().m_advancedDlg;
        ASSERT_NE(edit.Window(), nullptr);
        qobject_cast<widgets::ByteLineEdit*>(edit.GetDlgItem(1004))->setText("added");
        edit.SendCommand(1007);
    });
    Dlg().SendCommand(ids::kAdd);

    EXPECT_EQ(Rows(), (std::vector<Row>{kRows[1], kRows[2], kRows[3], kRows[4], {"added", ""}}));
    EXPECT_EQ(CountLabel(), "5");
}

// The question as the platform's own message box shows it.
TEST_F(DeleteTest, TheQuestionBoxHasTheWarningCaptionTheQuestionIconAndOkCancel) {
    Load(kRows);
    ClickRow(5);
    // Takes away the recording prompts so that a real QMessageBox opens. They are put back right
    // after the command, before any expectation can fail.
    platform::InstallPrompts(nullptr);
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // The box is modal, so it is inspected from a timer that fires while it is open. Its
    // properties are copied out, as the box can't be relied on once SendCommand has returned.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        SaveShot(box, "delete-question.png");
        box->button(QMessageBox::Cancel)->click();
    });
    Dlg().SendCommand(ids::kDelete);
    platform::InstallPrompts(&prompts);

    EXPECT_EQ(title, "Warning");
    EXPECT_EQ(text.toStdString(), QuestionForOne(kRows[5]));
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(Rows(), kRows) << "Cancel keeps the entry";
}

}  // namespace
