// SPDX-License-Identifier: GPL-3.0-or-later
// A project's glossary in the editor: a TBX file that translate-toolkit's csv2tbx wrote,
// imported through File > Glossary, its terms listed in the pane, a term left out marked as a
// problem that F8 finds and that goes once the translation holds the term; the languages
// window; the glossary written out again.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <string>
#include <vector>

#include "Eventually.h"
#include "Keyboard.h"
#include "LanguagesDialog.h"
#include "MainWindowFixture.h"
#include "Project.h"
#include "ShotsFolder.h"
#include "TranslationPane.h"
#include "resource.h"

namespace {

const std::string kGlossary = std::string(MURVO_TEST_DATA) + "/memory/csv2tbx.tbx";
const std::vector<Row> kEnglish = {
    {"ITEM_CROWN", "The Ember Crown"}, {"SMITH", "Ask the smith"}, {"TOWN", "Brannox"}, {"QUIT", "Quit"}};
const std::vector<Row> kGerman = {
    {"ITEM_CROWN", "Die Feuerkrone"}, {"SMITH", "Frag den Schmied"}, {"TOWN", "Brannox"}, {"QUIT", "Beenden"}};

class GlossaryPaneTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        WriteBytes(PathIn("MurvoEnglish.bin"), CanonicalGameFileBytes(kEnglish));
        WriteBytes(PathIn("MurvoGerman.txt"), LinePairBytes(kGerman));
        MakeNewProject("MurvoEnglish.bin", "MurvoGerman.txt", "German.murvoproject");
        ASSERT_NE(Dlg().Document().Project(), nullptr);
    }
    widgets::TranslationPane& Pane() { return *Dlg().Projects().Pane(); }
    bool HasProblems(int row) { return Dlg().Document().Reference()->HasProblems(row); }
    std::string Shown(const QLabel& label) { return label.text().toStdString(); }
    std::string LastMessage() const { return prompts.messages.empty() ? "" : prompts.messages.back().text; }
};

TEST_F(GlossaryPaneTest, AnImportedTermLeftOutIsAProblemUntilTheTranslationHoldsIt) {
    EXPECT_EQ(Dlg().Document().Project()->Settings().targetLanguage, "de");
    EXPECT_FALSE(HasProblems(0));
    prompts.AnswerFile(kGlossary);
    prompts.AnswerMessage(IDOK);
    Dlg().SendCommand(ids::kImportGlossary);
    EXPECT_NE(LastMessage().find("3 terms added, 0 updated, 0 already held"), std::string::npos) << LastMessage();
    EXPECT_NE(LastMessage().find("en \xE2\x86\x92 de"), std::string::npos);
    EXPECT_EQ(Dlg().Document().ProjectGlossary().terms.size(), 3u);

    // Only the crown's translation lacks its term; a name left as it stands is no problem.
    EXPECT_TRUE(HasProblems(0));
    EXPECT_FALSE(HasProblems(1));
    EXPECT_FALSE(HasProblems(2));
    EXPECT_FALSE(HasProblems(3));

    // F8 finds it; the pane names the term, and lists the terms of the source.
    ActivateMainWindow();
    Dlg().m_list.SetFocus();
    PressKey(Qt::Key_F8);
    ASSERT_EVENTUALLY_EQ(Dlg().Document().Current(), 0);
    EXPECT_EQ(Shown(Pane().Terms()), "Ember Crown \xE2\x86\x92 Glutkrone");
    EXPECT_NE(Shown(*Pane().findChild<QLabel*>("paneProblems")).find("glossary: Ember Crown \xE2\x86\x92 Glutkrone"),
              std::string::npos);
    SaveShot(Dlg().Window(), "glossary-pane.png");
    PressKey(Qt::Key_F8);
    ASSERT_EVENTUALLY_EQ(Dlg().Document().Current(), 0);

    // Typed with the term and approved, the entry has no problem left.
    Pane().TranslationBox().setFocus();
    ASSERT_EVENTUALLY(Pane().TranslationBox().hasFocus());
    PressKey(Qt::Key_A, Qt::ControlModifier);
    TypeKeys("Die Glutkrone");
    PressKey(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EVENTUALLY_EQ(Dlg().Document().Current(), 1);
    EXPECT_EQ(Rows()[0].value, "Die Glutkrone");
    EXPECT_FALSE(HasProblems(0));
    EXPECT_EQ(Shown(Pane().Terms()), "smith \xE2\x86\x92 Schmied");

    // Reopened, the project has its glossary back (the approval, never saved to the table, is
    // a draft again).
    RestartWindow();
    prompts.AnswerFile(PathIn("German.murvoproject"));
    prompts.AnswerMessage(IDOK);
    Dlg().SendCommand(ids::kOpenProject);
    ASSERT_NE(Dlg().Document().Project(), nullptr);
    EXPECT_EQ(Dlg().Document().ProjectGlossary().terms.size(), 3u);
    Dlg().Document().MakeCurrent(2);
    EXPECT_EQ(Shown(Pane().Terms()), "Brannox (do not translate)");
}

TEST_F(GlossaryPaneTest, ThePairsGlossaryFollowsTheLanguagesAndIsWrittenOut) {
    prompts.AnswerFile(kGlossary);
    prompts.AnswerMessage(IDOK);
    Dlg().SendCommand(ids::kImportGlossary);
    ASSERT_TRUE(HasProblems(0));

    // Another target language has a glossary of its own, empty: the problem goes.
    WhileModal(
        [&] {
            auto* dialog = qobject_cast<LanguagesDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->TargetBox()->text(), "de");
            PressKey(Qt::Key_A, Qt::ControlModifier);
            TypeKeys("x y");
            EXPECT_FALSE(dialog->OkButton()->isEnabled());
            PressKey(Qt::Key_A, Qt::ControlModifier);
            TypeKeys("fr");
            PressKey(Qt::Key_Return);
        },
        [&] { Dlg().SendCommand(ids::kProjectLanguages); });
    EXPECT_EQ(Dlg().Document().Project()->Settings().targetLanguage, "fr");
    EXPECT_FALSE(HasProblems(0));
    EXPECT_TRUE(Dlg().Document().ProjectGlossary().terms.empty());

    // With a project open, two sources that share a translation are problems too, naming each other.
    ASSERT_TRUE(Dlg().Document().SetTexts(3, "QUIT", "Frag den Schmied"));
    EXPECT_TRUE(HasProblems(1));
    EXPECT_EQ(Dlg().Document().Reference()->ProblemsOf(Dlg().Document().Table(), 3),
              std::vector<std::string>{"consistency: the same translation stands for another source in SMITH"});
    ASSERT_TRUE(Dlg().Document().SetTexts(3, "QUIT", "Beenden"));
    EXPECT_FALSE(HasProblems(1));

    // Back to German, whose terms are written out as CSV that Python's csv reads.
    ASSERT_TRUE(Dlg().Document().SetProjectLanguages("en", "de").ok());
    EXPECT_TRUE(HasProblems(0));
    prompts.AnswerFile(PathIn("terms.csv"));
    prompts.AnswerMessage(IDOK);
    Dlg().SendCommand(ids::kExportGlossary);
    EXPECT_NE(LastMessage().find("3 terms"), std::string::npos) << LastMessage();
    EXPECT_EQ(ReadBytes(PathIn("terms.csv")),
              "Term,Translation,Note\r\nEmber Crown,Glutkrone,\r\nsmith,Schmied,\r\nBrannox,Brannox,\r\n");
    const std::string read = PathIn("read.txt");
    ASSERT_EQ(std::system(("python3 -c 'import csv,sys; print(list(csv.reader(open(sys.argv[1]))))' " +
                           PathIn("terms.csv") + " >" + read)
                              .c_str()),
              0);
    EXPECT_EQ(ReadBytes(read),
              "[['Term', 'Translation', 'Note'], ['Ember Crown', 'Glutkrone', ''], ['smith', 'Schmied', ''], "
              "['Brannox', 'Brannox', '']]\n");
}

}  // namespace
