// SPDX-License-Identifier: GPL-3.0-or-later
// Commands that run out of memory on a large table: each is stopped with a message, the table
// stays as it was, and the editor goes on with the work in it.
#include <QAbstractButton>
#include <QLineEdit>
#include <QMenuBar>

#include "AllocationLimit.h"
#include "FilterBar.h"
#include "MainWindowFixture.h"

namespace {

// Enough rows that the lists a command builds for them pass the limit, short texts each.
constexpr int kRows = 100'000;
constexpr std::size_t kLimit = 256 * 1024;

class MemoryFaultTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        std::vector<Row> rows;
        for (int row = 0; row < kRows; ++row)
            rows.push_back({"ID_" + std::to_string(row), "value " + std::to_string(row)});
        Load(rows);
        before_ = Rows();
    }
    // The one message shown names running out of memory; nothing changed and nothing to undo.
    void ExpectStoppedWithNothingChanged(const std::string& said) {
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_NE(prompts.messages[0].text.find(said), std::string::npos) << prompts.messages[0].text;
        EXPECT_EQ(prompts.messages[0].type & MB_ICON_MASK, MB_ICONERROR);
        EXPECT_EQ(Rows(), before_);
        EXPECT_FALSE(Dlg().Document().IsModified());
    }
    // The menu item with `text`, triggered as a click on it is.
    void Trigger(const QString& text) {
        for (QAction* popup : Dlg().MenuBar()->actions())
            for (QAction* item : popup->menu()->actions())
                if (item->text() == text) return item->trigger();
        ADD_FAILURE() << text.toStdString() << " is not in the menus";
    }
    std::vector<Row> before_;
};

TEST_F(MemoryFaultTest, ReplaceAllReplacesNothing) {
    Dlg().SendCommand(ids::kReplace);
    auto* replace = Dlg().Window()->findChild<CReplaceDialog*>();
    ASSERT_NE(replace, nullptr);
    replace->findChild<QLineEdit*>("findBox")->insert("value");
    replace->findChild<QLineEdit*>("replaceBox")->insert("Wert");
    prompts.AnswerMessage(IDOK);
    {
        ScopedAllocationLimit limit(kLimit);
        QTest::mouseClick(replace->findChild<QAbstractButton*>("replaceAllButton"), Qt::LeftButton);
    }
    ExpectStoppedWithNothingChanged("not enough memory to replace every hit, so nothing was replaced");
}

// The search found every hit within the limit, but the table's texts cannot grow by the new
// ones: the user is told that the replacing stopped partway.
TEST_F(MemoryFaultTest, ReplaceAllStoppedWhileWritingSaysSo) {
    std::vector<Row> rows;
    for (int row = 0; row < 1000; ++row) {
        rows.push_back({"LONG_" + std::to_string(row), std::string(2000, 'x')});
        rows.push_back({"SHORT_" + std::to_string(row), "value"});
    }
    Load(rows);
    Dlg().SendCommand(ids::kReplace);
    auto* replace = Dlg().Window()->findChild<CReplaceDialog*>();
    ASSERT_NE(replace, nullptr);
    replace->findChild<QLineEdit*>("findBox")->insert("value");
    replace->findChild<QLineEdit*>("replaceBox")->insert(QString(1500, 'w'));
    prompts.AnswerMessage(IDOK);
    {
        // Below the size the table's texts would take when they grow, above what the search needs.
        ScopedAllocationLimit limit(3 * 1024 * 1024);
        QTest::mouseClick(replace->findChild<QAbstractButton*>("replaceAllButton"), Qt::LeftButton);
    }
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].text.find("stopped partway: the entries changed so far cannot be undone"),
              std::string::npos)
        << prompts.messages[0].text;
    EXPECT_EQ(Dlg().m_list.GetItemCount(), 2000) << "the list shows the table again";
    EXPECT_TRUE(Dlg().Document().IsModified()) << "closing asks about the entries changed";
    EXPECT_FALSE(Dlg().Document().UndoStack().canUndo()) << "the steps before no longer fit the table";
}

TEST_F(MemoryFaultTest, TheFilterKeepsTheRowsItShowed) {
    Dlg().SendCommand(ids::kFilter);
    QLineEdit* box = Dlg().Window()->findChild<widgets::FilterBar*>()->Box();
    box->insert("value 1");
    const int shown = Dlg().m_list.GetShownCount();
    ASSERT_LT(shown, kRows);
    prompts.AnswerMessage(IDOK);
    {
        ScopedAllocationLimit limit(kLimit);
        box->setText("value");
    }
    ExpectStoppedWithNothingChanged("not enough memory to filter the entries");
    EXPECT_EQ(Dlg().m_list.GetShownCount(), shown);
    EXPECT_EQ(Dlg().m_list.FilterText(), "value 1") << "the rows shown are still those of the last filter";
}

TEST_F(MemoryFaultTest, AnyCommandStopsWithAMessageInsteadOfEndingTheEditor) {
    prompts.AnswerFile(PathIn("out.po"));
    prompts.AnswerFile(std::nullopt);  // no source table: the open one is exported as a template
    prompts.AnswerMessage(IDOK);
    {
        ScopedAllocationLimit limit(kLimit);
        Trigger("&Export...");
    }
    ExpectStoppedWithNothingChanged("not enough memory to finish this, so it was stopped");

    ClickRow(0);
    Type(ids::kValueBox, "still works");
    Dlg().SendCommand(ids::kApply);
    EXPECT_EQ(Dlg().m_list.GetItemText(0, 1), "still works");
}

}  // namespace
