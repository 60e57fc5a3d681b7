// SPDX-License-Identifier: GPL-3.0-or-later
// Help > Help (F1) opens the user guide built from docs/, in the browser or else in a window of
// its own; File > New starts an empty, untitled table that saves through Save's dialogs.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBrowser>

#include "Eventually.h"
#include "Keyboard.h"
#include "MainWindowFixture.h"

namespace {

// The main window active with the focus in its list, where the user's keys go.
void FocusList(CStringTableDlg& dlg) {
    dlg.Window()->activateWindow();
    ASSERT_EVENTUALLY_EQ(QApplication::activeWindow(), dlg.Window());
    dlg.m_list.View()->setFocus();
    ASSERT_EVENTUALLY_EQ(QApplication::focusWidget(), static_cast<QWidget*>(dlg.m_list.View()));
}

class HelpTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        HelpCommands::SetGuideFolderForTesting(MURVO_GUIDE_DIR);
        Load({{"a", "1"}});
    }
    void TearDown() override {
        HelpCommands::SetGuideFolderForTesting({});
        MainWindowFixture::TearDown();
    }
    // F1 as the user presses it, with the focus in the list.
    void PressF1() {
        FocusList(Dlg());
        PressKey(Qt::Key_F1);
    }
};

const QString kIndex = QDir::cleanPath(MURVO_GUIDE_DIR "/index.html");

TEST_F(HelpTest, F1OpensTheGuideInTheBrowser) {
    PressF1();
    ASSERT_EQ(prompts.openedUrls.size(), 1u);
    EXPECT_EQ(prompts.openedUrls[0], QUrl::fromLocalFile(kIndex));
    EXPECT_EQ(Dlg().Help().Guide(), nullptr) << "no window of its own while the browser has it";
}

TEST_F(HelpTest, WithoutABrowserTheGuideShowsInAWindowOfItsOwn) {
    prompts.browserOpens = false;
    PressF1();
    ASSERT_NE(Dlg().Help().Guide(), nullptr);
    ASSERT_EVENTUALLY(Dlg().Help().Guide()->isVisible());
    EXPECT_EQ(Dlg().Help().Guide()->windowTitle(), "MurvoEdit User Guide");
    QTextBrowser* browser = Dlg().Help().Guide()->Browser();
    EXPECT_EQ(browser->source(), QUrl::fromLocalFile(kIndex));
    EXPECT_TRUE(browser->toPlainText().contains("Editing a table"));

    // A link to a chapter opens it in the same window, and Back goes back.
    browser->setSource(QUrl("editing.html"));
    EXPECT_TRUE(browser->toPlainText().contains("The preview's colours")) << browser->source().toString().toStdString();
    browser->backward();
    EXPECT_EQ(browser->source(), QUrl::fromLocalFile(kIndex));

    // F1 again brings up the same window.
    PressF1();
    EXPECT_EQ(Dlg().Window()->findChildren<GuideWindow*>().size(), 1);
}

TEST_F(HelpTest, AGuideThatIsNotThereIsSaid) {
    HelpCommands::SetGuideFolderForTesting(PathIn("nowhere"));
    prompts.AnswerMessage(IDOK);
    PressF1();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].text.find("The user guide is not installed: " + PathIn("nowhere/index.html")),
              std::string::npos)
        << prompts.messages[0].text;
    EXPECT_TRUE(prompts.openedUrls.empty());
}

// Every page's links and pictures reach files of the guide, and every chapter is reached.
TEST(GuideFilesTest, EveryLinkAndPictureOfTheGuideIsThere) {
    const QDir guide(MURVO_GUIDE_DIR);
    const QStringList pages = guide.entryList({"*.html"}, QDir::Files);
    EXPECT_GE(pages.size(), 6);
    QStringList reached{"index.html"};
    const QRegularExpression reference(R"re((?:href|src)="([^"#:]+)(#[^"]*)?")re");
    for (const QString& page : pages) {
        QFile file(guide.filePath(page));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
        const QString html = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(html.contains("<title>")) << page.toStdString();
        for (const QRegularExpressionMatch& match : reference.globalMatch(html)) {
            const QString target = match.captured(1);
            EXPECT_TRUE(QFileInfo::exists(guide.filePath(target)))
                << page.toStdString() << " -> " << target.toStdString();
            reached << target;
            const QString anchor = match.captured(2);
            if (!anchor.isEmpty()) {
                QFile linked(guide.filePath(target));
                ASSERT_TRUE(linked.open(QIODevice::ReadOnly));
                EXPECT_TRUE(QString::fromUtf8(linked.readAll()).contains("id=\"" + anchor.mid(1) + "\""))
                    << page.toStdString() << " -> " << (target + anchor).toStdString();
            }
        }
    }
    for (const QString& page : pages)
        EXPECT_TRUE(reached.contains(page)) << page.toStdString() << " is linked from no page";
}

using NewTest = MainWindowFixture;

TEST_F(NewTest, NewAsksAboutChangesThenStartsAnEmptyUntitledTable) {
    Load({{"a", "1"}, {"b", "2"}});
    Dlg().Document().SetModified(true);

    prompts.AnswerMessage(IDCANCEL);
    Dlg().SendCommand(ids::kFileNew);
    EXPECT_EQ(Rows().size(), 2u) << "Cancel keeps the table";

    prompts.AnswerMessage(IDNO);
    Dlg().SendCommand(ids::kFileNew);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(prompts.messages.size(), 2u);
    EXPECT_FALSE(Dlg().Document().IsModified());
    EXPECT_TRUE(Dlg().Window()->windowTitle().endsWith(" - Untitled[*]"))
        << Dlg().Window()->windowTitle().toStdString();
    EXPECT_TRUE(Enabled(ids::kAdd));
    EXPECT_EQ(Dlg().GetDlgItem(ids::kCountLabel)->property("text").toString(), "0");

    // What is added is saved through the game file's save dialog, and the file becomes the current one.
    RunAdvancedEdit(ids::kAdd, "Greeting", "Hello");
    ASSERT_EQ(Rows(), (std::vector<Row>{{"Greeting", "Hello"}}));
    const std::string target = PathIn("MurvoNew.bin");
    prompts.AnswerFile(target);
    FocusList(Dlg());
    PressKey(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(prompts.fileDialogs.size(), 1u);
    EXPECT_TRUE(prompts.fileDialogs[0].request.save);
    EXPECT_NE(prompts.fileDialogs[0].request.filter.find("Murvo*.bin"), std::string::npos);
    EXPECT_EQ(ReadBytes(target), CanonicalGameFileBytes({{"Greeting", "Hello"}}));
    EXPECT_TRUE(Dlg().Window()->windowTitle().endsWith(" - MurvoNew.bin[*]"));
    EXPECT_FALSE(Dlg().Document().IsModified());
}

TEST_F(NewTest, AnUntitledTableWithChangesIsSavedByTheQuestion) {
    Dlg().SendCommand(ids::kFileNew);
    RunAdvancedEdit(ids::kAdd, "x", "y");
    ASSERT_TRUE(Dlg().Document().IsModified());
    prompts.AnswerMessage(IDYES);
    prompts.AnswerFile(std::nullopt);  // the save dialog cancelled: the question's Cancel
    Dlg().SendCommand(ids::kFileNew);
    EXPECT_EQ(Rows(), (std::vector<Row>{{"x", "y"}}));
    EXPECT_EQ(prompts.fileDialogs.size(), 1u);
}

}  // namespace
