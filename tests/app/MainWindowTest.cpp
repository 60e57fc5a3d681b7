// The main window: its state at start, the editing cycle, the menu's small items and the
// ways out with the unsaved-changes guard.
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QTimer>

#include "MainWindowFixture.h"

namespace {

const std::vector<Row> kRows = {
    {"alpha", "first value"},
    {"beta", "second\nvalue"},
    {"gamma", ""},
};

class MainWindowTest : public MainWindowFixture {
protected:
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
    EXPECT_EQ(Dlg().m_nSelected, -1);
    EXPECT_FALSE(Dlg().IsModified());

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
    const std::filesystem::path workFile = Dlg().m_strWorkFile;
    EXPECT_EQ(workFile.filename(), "temp.txt");
    EXPECT_EQ(workFile.parent_path().parent_path(), Folder()) << "under the test's own folder";
    EXPECT_TRUE(std::filesystem::is_directory(workFile.parent_path()));
    ASSERT_FALSE(Dlg().m_strExeDir.empty());
    EXPECT_EQ(Dlg().m_strExeDir.back(), '/');
    EXPECT_EQ(Dlg().m_strExePath.rfind(Dlg().m_strExeDir, 0), 0u);
}

TEST_F(MainWindowTest, LoadEnablesTheListAndItsCommandsButNotAdvancedOrApply) {
    Load(kRows);
    for (int id : {ids::kList, ids::kSearch, ids::kDelete, ids::kAdd, ids::kIdBox, ids::kValueBox})
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_FALSE(Enabled(ids::kAdvanced));
    EXPECT_FALSE(Enabled(ids::kApply));
    EXPECT_EQ(CountLabel(), "3");
    EXPECT_EQ(Rows(), kRows);
}

TEST_F(MainWindowTest, ClickedRowFillsTheBoxesAndApplyFollowsTheEdits) {
    Load(kRows);
    ClickRow(1);
    EXPECT_EQ(Dlg().m_nSelected, 1);
    EXPECT_EQ(Box(ids::kIdBox)->text(), "beta");
    EXPECT_EQ(Box(ids::kValueBox)->text(), "second\nvalue");
    EXPECT_TRUE(Enabled(ids::kAdvanced));
    EXPECT_FALSE(Enabled(ids::kApply));

    // Comparison is exact: one letter's case is a change, and typing it back is none.
    for (int box : {ids::kIdBox, ids::kValueBox}) {
        SCOPED_TRACE(box);
        const QString original = Box(box)->text();
        QString changed = original;
        changed[0] = changed[0].toUpper();
        Type(box, changed);
        EXPECT_TRUE(Enabled(ids::kApply));
        Type(box, original);
        EXPECT_FALSE(Enabled(ids::kApply));
    }

    Type(ids::kIdBox, "Beta");
    Type(ids::kValueBox, QString::fromLatin1("new \xE9 value"));
    Dlg().SendCommand(ids::kApply);
    EXPECT_EQ(Rows()[1], (Row{"Beta", "new \xE9 value"}));
    EXPECT_EQ(Rows()[0], kRows[0]);
    EXPECT_TRUE(Enabled(ids::kApply)) << "Apply stays enabled after applying";
    EXPECT_TRUE(Dlg().IsModified());
    EXPECT_EQ(CountLabel(), "3");
}

TEST_F(MainWindowTest, ClickOverwritesEditsNotApplied) {
    Load(kRows);
    ClickRow(0);
    Type(ids::kIdBox, "never applied");
    ASSERT_TRUE(Enabled(ids::kApply));
    ClickRow(2);
    EXPECT_EQ(Box(ids::kIdBox)->text(), "gamma");
    EXPECT_EQ(Box(ids::kValueBox)->text(), "");
    EXPECT_FALSE(Enabled(ids::kApply));
    EXPECT_EQ(Rows(), kRows);
    EXPECT_FALSE(Dlg().IsModified());
}

TEST_F(MainWindowTest, ApplyWithoutATakenEntryChangesNoRow) {
    Load(kRows);
    ASSERT_EQ(Dlg().m_nSelected, -1);
    Type(ids::kIdBox, "x");
    EXPECT_TRUE(Enabled(ids::kApply));
    Dlg().SendCommand(ids::kApply);
    EXPECT_EQ(Rows(), kRows);
    EXPECT_FALSE(Dlg().IsModified()) << "nothing changed, so nothing to save";
}

TEST_F(MainWindowTest, NewAndHelpDoNothing) {
    Load(kRows);
    Dlg().SendCommand(ids::kFileNew);
    Dlg().SendCommand(ids::kHelp);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(prompts.fileDialogs.empty());
    EXPECT_EQ(Rows(), kRows);
    EXPECT_FALSE(WindowEnded());
}

TEST_F(MainWindowTest, AboutShowsTheAboutBoxModallyAndReturns) {
    QString caption;
    QTimer::singleShot(0, [&] {
        QWidget* about = QApplication::activeModalWidget();
        ASSERT_NE(about, nullptr);
        caption = about->windowTitle();
        if (const char* shots = std::getenv("MURVO_SHOTS")) about->grab().save(QString(shots) + "/about.png");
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
        case Way::Escape: QTest::keyClick(Dlg().Window(), Qt::Key_Escape); break;
        case Way::CloseBox: Dlg().Window()->close(); break;
        }
    }
};

TEST_P(WayOutTest, AsksOnlyWhenTheTableHasChanges) {
    const WayOutCase& c = GetParam();
    Load(kRows);
    if (c.modified) Dlg().MarkModified();
    const std::string saved = PathIn("saved.txt");
    switch (c.answer) {
    case Answer::NotAsked: break;
    case Answer::Save:
        prompts.AnswerMessage(IDYES);
        prompts.AnswerFile(saved);
        break;
    case Answer::SaveCancelled:
        prompts.AnswerMessage(IDYES);
        prompts.AnswerFile(std::nullopt);
        break;
    case Answer::Discard: prompts.AnswerMessage(IDNO); break;
    case Answer::Cancel: prompts.AnswerMessage(IDCANCEL); break;
    }

    TakeWayOut(c.way);

    EXPECT_EQ(WindowEnded(), c.ends);
    ASSERT_EQ(prompts.messages.size(), c.answer == Answer::NotAsked ? 0u : 1u);
    if (!prompts.messages.empty()) {
        EXPECT_EQ(prompts.messages[0].type, MB_YESNOCANCEL | MB_ICONWARNING);
        EXPECT_EQ(prompts.messages[0].caption, platform::AfxGetAppName()) << "no caption of its own";
    }
    if (c.answer == Answer::Save) {
        EXPECT_EQ(ReadBytes(saved), LinePairBytes(kRows));
    }
}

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

}  // namespace
