// SPDX-License-Identifier: GPL-3.0-or-later
// Tools > Make Pseudo-Translation and Tools > Preferences: a pseudo-translation written beside
// the open table, and the colours, checks and spelling chosen, kept and taken at once.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QTimer>

#include "Eventually.h"
#include "GameTextPreview.h"
#include "Keyboard.h"
#include "MainWindowFixture.h"
#include "PreferencesDialog.h"
#include "Project.h"
#include "QualityCommands.h"
#include "Settings.h"
#include "SpellingUnderline.h"
#include "TableFiles.h"

namespace {

using murvo::exchange::QualityCheck;

// Runs the Tools commands through the main window with real key presses, then checks the result in
// the open document, in the stored settings and in the files written. Answers to file and message
// prompts are queued before the command that asks for them. A choice made in the Preferences
// window goes to the user's settings, or to the project when one is open, and the problems of the
// rows are worked out anew at once. RestartWindow() stands between two runs to show what was kept.
const std::vector<Row> kSource = {{"GO", "Go now."}, {"SWORD", "The sword"}, {"RED", "~1Red^"}};
// Tests refer to these rows by index: row 0 ends in "!" where the source has ".", row 1 has the
// misspelt "Schwerd", and row 2 carries the codes ~1 and ^ around its text.
const std::vector<Row> kGerman = {{"GO", "Geh jetzt!"}, {"SWORD", "Das Schwerd"}, {"RED", "~1Rot^"}};

class QualityCommandsTest : public MainWindowFixture {
protected:
    // Opens the table first and the reference second. It can be called again after
    // RestartWindow(), since it writes both files afresh with the same rows.
    void OpenGermanWithReference() {
        WriteBytes(PathIn("MurvoGerman.txt"), LinePairBytes(kGerman));
        prompts.AnswerFile(PathIn("MurvoGerman.txt"));
        Dlg().OnOpenTxt();
        WriteBytes(PathIn("MurvoEnglish.txt"), LinePairBytes(kSource));
        prompts.AnswerFile(PathIn("MurvoEnglish.txt"));
        Dlg().SendCommand(ids::kOpenReference);
        ASSERT_NE(Dlg().Document().Reference(), nullptr);
    }
    // Tools > Preferences... by its keys; `keys` runs in the window.
    void Preferences(const std::function<void(PreferencesDialog&)>& keys) {
        // The second function opens the window and the first runs while it is modal. The Return at
        // the end accepts the window, so `keys` must leave the focus where Return does that.
        WhileModal(
            [&] {
                auto* dialog = qobject_cast<PreferencesDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(dialog, nullptr);
                keys(*dialog);
                PressKey(Qt::Key_Return);
            },
            [&] {
                ActivateMainWindow();
                PressKey(Qt::Key_T, Qt::AltModifier);
                PressKey(Qt::Key_R);
            });
    }
    // Flips the box rather than setting it, so the caller has to know whether it starts checked.
    static void Toggle(QWidget* box) {
        box->setFocus();
        PressKey(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    }
};

TEST_F(QualityCommandsTest, APseudoTranslationIsWrittenBesideTheTableAndChecksClean) {
    OpenGermanWithReference();
    const std::string out = PathIn("MurvoPseudo.txt");
    prompts.AnswerFile(out);
    prompts.AnswerMessage(IDOK);
    ActivateMainWindow();
    PressKey(Qt::Key_T, Qt::AltModifier);
    PressKey(Qt::Key_P);
    ASSERT_EVENTUALLY_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].text.find("Wrote a pseudo-translation of 3 entries"), std::string::npos);
    murvo::StringTable written;
    ASSERT_TRUE(murvo::exchange::LoadTable(out, murvo::FileFormat::kText, written).ok());
    ASSERT_EQ(written.GetItemCount(), 3);
    // Made from the open table's "~1Rot^", not from the reference's "~1Red^": the o becomes 0xF3
    // (ó in windows-1252), a 0xB7 (·) is added at the end and brackets go round the whole, while
    // ~1 and ^ stay as they are.
    EXPECT_EQ(written.GetItemText(2, 1), "[~1R\xF3t^\xB7]");
    EXPECT_EQ(written.GetItemText(0, 0), "GO");
    EXPECT_FALSE(Dlg().Document().IsModified());
    EXPECT_EQ(Dlg().Document().Text(2, 1), "~1Rot^");
}

TEST_F(QualityCommandsTest, ChosenChecksMarkRowsAtOnceAndAreKeptForTheNextRun) {
    OpenGermanWithReference();
    EXPECT_FALSE(Dlg().Document().Reference()->HasProblems(0));
    Preferences([](PreferencesDialog& dialog) { Toggle(dialog.CheckBox(QualityCheck::kEndPunctuation)); });
    EXPECT_TRUE(Dlg().Document().Reference()->HasProblems(0));
    EXPECT_EQ(Dlg().Document().Reference()->ProblemsOf(Dlg().Document().Table(), 0),
              std::vector<std::string>{
                  "end-punctuation: end punctuation differs: \".\" in the source, \"!\" in the translation"});
    EXPECT_EQ(settings::UsualChecks(), std::vector<std::string>{"end-punctuation"});

    // Nothing is chosen again after the restart, so the problem found in row 0 comes from the
    // check kept in the settings.
    RestartWindow();
    OpenGermanWithReference();
    EXPECT_TRUE(Dlg().Document().Reference()->HasProblems(0));
}

TEST_F(QualityCommandsTest, WordsThatMayStayLetANameStayUnchanged) {
    // The same rows serve as source and translation, which is what the unchanged check reports.
    const std::vector<Row> source = {{"PLACE", "Hollowmere"}};
    WriteBytes(PathIn("MurvoGerman.txt"), LinePairBytes(source));
    prompts.AnswerFile(PathIn("MurvoGerman.txt"));
    Dlg().OnOpenTxt();
    WriteBytes(PathIn("MurvoEnglish.txt"), LinePairBytes(source));
    prompts.AnswerFile(PathIn("MurvoEnglish.txt"));
    Dlg().SendCommand(ids::kOpenReference);
    Preferences([](PreferencesDialog& dialog) { Toggle(dialog.CheckBox(QualityCheck::kUnchanged)); });
    EXPECT_TRUE(Dlg().Document().Reference()->HasProblems(0));
    Preferences([](PreferencesDialog& dialog) {
        PressKey(Qt::Key_W, Qt::AltModifier);
        ASSERT_EVENTUALLY(QApplication::focusWidget() == dialog.MayStayBox());
        TypeKeys(QStringLiteral("Hollowmere"));
        // Takes the focus out of the words box before Preferences() presses Return.
        dialog.LanguageBox()->setFocus();
    });
    EXPECT_FALSE(Dlg().Document().Reference()->HasProblems(0));
    EXPECT_EQ(settings::WordsThatMayStay(), std::vector<std::string>{"Hollowmere"});
}

TEST_F(QualityCommandsTest, TheSpellingUnderlinesInAdvancedEditAndKeepsTheUsersWords) {
    OpenGermanWithReference();
    Preferences([](PreferencesDialog& dialog) {
        dialog.LanguageBox()->setFocus();
        const int german = dialog.LanguageBox()->findData(QStringLiteral("de_DE"));
        // findData gives -1 for a language that is not in the list, and the first entry is not
        // accepted either.
        ASSERT_GT(german, 0);
        dialog.LanguageBox()->setCurrentIndex(german);
    });
    ASSERT_NE(Dlg().Document().SpellChecker(), nullptr);
    EXPECT_TRUE(Dlg().Document().Reference()->HasProblems(1));

    ClickRow(1);
    WhileModal(
        [&] {
            SpellingUnderline* underline = Dlg().m_advancedDlg.Spelling();
            ASSERT_NE(underline, nullptr);
            ASSERT_EVENTUALLY_EQ(underline->Underlined().size(), 1u);
            // Start and length: in "Das Schwerd" the word begins at 4 and has 7 letters. Position
            // 6 below therefore lies inside it.
            EXPECT_EQ(underline->Underlined()[0], std::make_pair(4, 7));
            auto* box = qobject_cast<QPlainTextEdit*>(Dlg().m_advancedDlg.GetDlgItem(ids::kValueBox));
            QTextCursor word(box->document());
            word.setPosition(6);
            // The caller owns the menu. It is never shown; its action is triggered directly.
            std::unique_ptr<QMenu> menu(underline->MenuAt(box->cursorRect(word).center()));
            for (QAction* action : menu->actions())
                if (action->text() == QStringLiteral("&Add to Dictionary")) action->trigger();
            EXPECT_TRUE(underline->Underlined().empty());
            // Closes the modal window so that WhileModal can return. The word has been added by
            // then and stays added.
            PressKey(Qt::Key_Escape);
        },
        [&] { Dlg().SendCommand(ids::kAdvanced); });

    EXPECT_FALSE(Dlg().Document().Reference()->HasProblems(1));
    EXPECT_EQ(ReadBytes(DictionaryWordsFile("de_DE")), "Schwerd\n");
    // The next run takes the word as the user's own.
    RestartWindow();
    OpenGermanWithReference();
    EXPECT_FALSE(Dlg().Document().Reference()->HasProblems(1));
}

TEST_F(QualityCommandsTest, AProjectsOwnChecksSpellingAndWordsHoldWhileItIsOpen) {
    WriteBytes(PathIn("MurvoEnglish.txt"), LinePairBytes(kSource));
    WriteBytes(PathIn("MurvoGerman.txt"), LinePairBytes(kGerman));
    MakeNewProject("MurvoEnglish.txt", "MurvoGerman.txt", "German.murvoproject");
    ASSERT_NE(Dlg().Document().Project(), nullptr);
    EXPECT_FALSE(Dlg().Document().Reference()->HasProblems(0));

    // Preferences with the project open choose the project's checks and spelling.
    Preferences([](PreferencesDialog& dialog) {
        Toggle(dialog.CheckBox(QualityCheck::kEndPunctuation));
        dialog.LanguageBox()->setCurrentIndex(dialog.LanguageBox()->findData(QStringLiteral("de_DE")));
    });
    EXPECT_TRUE(Dlg().Document().Reference()->HasProblems(0));
    EXPECT_EQ(Dlg().Document().Project()->Settings().checks, "end-punctuation");
    EXPECT_EQ(Dlg().Document().Project()->Settings().spellingLanguage, "de_DE");
    // The user's own checks are left untouched, as the choice went to the project.
    EXPECT_TRUE(settings::UsualChecks().empty());

    // The pane underlines the entry's misspelt word; adding it keeps it in the project.
    ClickRow(1);
    auto* underline = Dlg().Projects().Pane()->TranslationBox().findChild<SpellingUnderline*>();
    ASSERT_NE(underline, nullptr);
    // Brings the underlines up to date now, where the Advanced Edit test waits for them.
    underline->UpdateNow();
    ASSERT_EQ(underline->Underlined().size(), 1u);
    QPlainTextEdit& box = Dlg().Projects().Pane()->TranslationBox();
    QTextCursor word(box.document());
    word.setPosition(6);
    std::unique_ptr<QMenu> menu(underline->MenuAt(box.cursorRect(word).center()));
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("&Add to Dictionary")) action->trigger();
    EXPECT_EQ(Dlg().Document().Project()->Settings().dictionaryWords, std::vector<std::string>{"Schwerd"});
    // With a project open the word goes into its settings, and no dictionary file is written for
    // the user.
    EXPECT_FALSE(Exists(DictionaryWordsFile("de_DE")));
    EXPECT_FALSE(Dlg().Document().Reference()->HasProblems(1));
}

TEST_F(QualityCommandsTest, ThePreviewTakesTheColoursChosen) {
    Preferences([](PreferencesDialog& dialog) {
        dialog.SetColourChooser([](const QColor&, const QString&) { return QColor(0x10, 0x20, 0x30); });
        dialog.ColourButton(1)->setFocus();
        PressKey(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    });
    EXPECT_EQ(widgets::GameColour(1), QColor(0x10, 0x20, 0x30));
    // Colour 1 is the first in the list, kept as hex text: 0x10, 0x20, 0x30 gives "#102030".
    EXPECT_EQ(settings::PreviewColours()[0], "#102030");
    // The palette outlives the window, so it is reset before the restart; otherwise the colour
    // could be left over from before instead of read from the settings.
    widgets::SetGamePalette(widgets::DefaultGamePalette());
    RestartWindow();
    EXPECT_EQ(widgets::GameColour(1), QColor(0x10, 0x20, 0x30));
    // Later tests in the same process expect the default colours.
    widgets::SetGamePalette(widgets::DefaultGamePalette());
}

}  // namespace
