// SPDX-License-Identifier: GPL-3.0-or-later
// The translation memory across projects: an entry approved in one project's pane is suggested
// in the next project's pane for a changed source, its number adapted, and Ctrl+1 takes it.
#include <QApplication>
#include <QListWidget>
#include <string>
#include <vector>

#include "ByteTextInput.h"
#include "Eventually.h"
#include "Keyboard.h"
#include "MainWindowFixture.h"
#include "Project.h"
#include "ProjectFile.h"
#include "TranslationMemory.h"
#include "TranslationPane.h"
#include "resource.h"

namespace {

// Runs the translation pane and the memory database against each other: approving an entry with
// Ctrl+Return feeds the memory, and selecting a row in a project lists what the memory offers for
// its source. The tests also open the same memory.db directly, to seed it or to see what the
// editor wrote. A project must be open before the pane is used, and the pane's translation box
// needs the focus before a shortcut is pressed. Results that may arrive late are waited for, not
// read once.
class MemoryPaneTest : public MainWindowFixture {
protected:
    void NewProject(const std::string& source, const std::string& translation, const std::string& project) {
        MakeNewProject(source, translation, project);
        ASSERT_NE(Dlg().Document().Project(), nullptr);
        ASSERT_TRUE(Dlg().Projects().Pane());
    }
    // Asks for the pane afresh on each call, so no reference is kept from one project to the next.
    // It dereferences the pointer unchecked, so a project has to be open.
    widgets::TranslationPane& Pane() { return *Dlg().Projects().Pane(); }
    // A Qt widget has the keyboard focus only while its window is active, so the window is
    // activated and waited for before the box is.
    void FocusTranslation() {
        Dlg().Window()->activateWindow();
        ASSERT_EVENTUALLY_EQ(QApplication::activeWindow(), Dlg().Window());
        Pane().TranslationBox().setFocus();
        ASSERT_EVENTUALLY(Pane().TranslationBox().hasFocus());
    }
    std::vector<std::string> PaneSuggestions() {
        std::vector<std::string> rows;
        for (int i = 0; i < Pane().Suggestions().count(); ++i)
            rows.push_back(Pane().Suggestions().item(i)->text().toStdString());
        return rows;
    }
};

TEST_F(MemoryPaneTest, WhatWasApprovedInOneProjectIsSuggestedInTheNext) {
    WriteBytes(PathIn("English1.bin"), CanonicalGameFileBytes({{"QUEST", "Bring 5 pelts to the smith."}}));
    WriteBytes(PathIn("German1.txt"), LinePairBytes({{"QUEST", "Bring 5 Felle zum Schmied."}}));
    NewProject("English1.bin", "German1.txt", "Patch1.murvoproject");
    ClickRow(0);
    FocusTranslation();
    prompts.AnswerMessage(IDOK);  // every entry is approved then
    PressKey(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EVENTUALLY_EQ(Dlg().Document().ReviewStateOf(0), murvo::exchange::ReviewState::kApproved);

    // A second connection to the editor's database shows that the approval reached the file, as
    // exactly one segment.
    murvo::memory::TranslationMemory memory;
    ASSERT_TRUE(memory.Open(PathIn("data/murvoedit/memory.db")).ok());
    EXPECT_EQ(memory.Count(), 1);

    // The new entry has another ID, another number and no translation, so a suggestion can only
    // come from the similarity of the source text.
    WriteBytes(PathIn("English2.bin"), CanonicalGameFileBytes({{"QUEST_NEW", "Bring 12 pelts to the smith."}}));
    WriteBytes(PathIn("German2.txt"), LinePairBytes({{"QUEST_NEW", ""}}));
    NewProject("English2.bin", "German2.txt", "Patch2.murvoproject");
    ClickRow(0);
    ASSERT_EVENTUALLY(Pane().Suggestions().count() == 1);
    // Only the number differs, 5 in the memory and 12 here, which gives 99%, and the 5 in the
    // stored translation is replaced by 12. The brackets name the project and the entry the
    // translation was approved in.
    EXPECT_EQ(PaneSuggestions(), (std::vector<std::string>{"1. 99%  Bring 12 Felle zum Schmied.  (Patch1, QUEST)"}));
    FocusTranslation();
    PressKey(Qt::Key_1, Qt::ControlModifier);
    // Just the translation is taken over, without the position, percentage or origin shown in the
    // list.
    EXPECT_EQ(Pane().TranslationBox().toPlainText().toStdString(), "Bring 12 Felle zum Schmied.");
}

TEST_F(MemoryPaneTest, TheProjectsLanguagesChooseWhatIsSuggestedAndWhatIsFed) {
    {
        // The inner block closes this connection before the editor opens the project.
        murvo::memory::TranslationMemory memory;
        ASSERT_TRUE(memory.Open(PathIn("data/murvoedit/memory.db")).ok());
        // Both segments share one source text and differ in target language, so the language alone
        // decides which is suggested.
        murvo::memory::Segment german{"Open the gate", "Öffne das Tor", "en", "de", "Old", "GATE", 1700000000};
        murvo::memory::Segment french{"Open the gate", "Ouvrez la porte", "en", "fr", "Old", "GATE", 1700000000};
        murvo::memory::AddCounts counts;
        ASSERT_TRUE(memory.Add({german, french}, counts).ok());
    }
    WriteBytes(PathIn("English.bin"), CanonicalGameFileBytes({{"GATE_NEW", "Open the gate"}}));
    WriteBytes(PathIn("French.txt"), LinePairBytes({{"GATE_NEW", ""}}));
    murvo::project::ProjectSettings settings;
    settings.sourceTable = murvo::project::StoredTablePath(PathIn("French.murvoproject"), PathIn("English.bin"));
    settings.translationTable = murvo::project::StoredTablePath(PathIn("French.murvoproject"), PathIn("French.txt"));
    // Only the target language is set. The source language keeps its default, which the last
    // checks expect to be stored as "en".
    settings.targetLanguage = "fr";
    // The project file is written directly and then opened by command, so its languages are in
    // place before the pane looks anything up.
    ASSERT_TRUE(murvo::project::ProjectFile::Create(PathIn("French.murvoproject"), settings).ok());
    prompts.AnswerFile(PathIn("French.murvoproject"));
    Dlg().SendCommand(ids::kOpenProject);
    ASSERT_NE(Dlg().Document().Project(), nullptr);
    ClickRow(0);
    ASSERT_EVENTUALLY(Pane().Suggestions().count() == 1);
    // The source text is identical, hence 100%, and the German segment for it is left out.
    EXPECT_EQ(PaneSuggestions(), (std::vector<std::string>{"1. 100%  Ouvrez la porte  (Old, GATE)"}));

    FocusTranslation();
    PressKey(Qt::Key_1, Qt::ControlModifier);
    prompts.AnswerMessage(IDOK);  // every entry is approved then
    PressKey(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EVENTUALLY_EQ(Dlg().Document().ReviewStateOf(0), murvo::exchange::ReviewState::kApproved);
    murvo::memory::TranslationMemory memory;
    ASSERT_TRUE(memory.Open(PathIn("data/murvoedit/memory.db")).ok());
    std::vector<murvo::memory::Segment> fed;
    // Reads back the segments under the project name "French". The seeded ones belong to "Old", so
    // the single segment expected is the one this approval added.
    ASSERT_TRUE(memory
                    .ForEach("French",
                             [&](const murvo::memory::Segment& segment) {
                                 // Copied, so that it can be checked after the iteration has
                                 // ended.
                                 fed.push_back(segment);
                                 return true;
                             })
                    .ok());
    ASSERT_EQ(fed.size(), 1u);
    EXPECT_EQ(fed[0].translation, "Ouvrez la porte");
    EXPECT_EQ(fed[0].sourceLanguage, "en");
    EXPECT_EQ(fed[0].targetLanguage, "fr");
}

}  // namespace
