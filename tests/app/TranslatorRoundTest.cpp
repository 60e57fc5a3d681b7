// SPDX-License-Identifier: GPL-3.0-or-later
// A translator's round through a project, by the keys: a new project over the sample's English
// and a half-translated German table, approvals with Ctrl+Enter in the pane, one entry marked
// for review with a note, limits set in their dialog, the project closed and reopened, a source
// text changed outside, an export to PO that msgattrib reads, and the PO imported back. Each
// step's time is printed; MURVO_ROUND_ENTRIES makes the tables that many entries instead.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <cstdlib>
#include <iostream>
#include <string>

#include "Eventually.h"
#include "Keyboard.h"
#include "LimitsDialog.h"
#include "MainWindowFixture.h"
#include "Project.h"
#include "TableFiles.h"
#include "ToolRuns.h"
#include "TranslationPane.h"
#include "resource.h"

namespace {

using murvo::StringTable;
using murvo::exchange::ReviewState;

// The sample's entries, or as many made up as MURVO_ROUND_ENTRIES asks for.
StringTable EnglishTable() {
    StringTable table;
    const char* wanted = std::getenv("MURVO_ROUND_ENTRIES");
    if (wanted == nullptr) {
        EXPECT_TRUE(murvo::LoadTable(MURVO_SAMPLE_BIN, murvo::FileFormat::kGame, table).ok());
        return table;
    }
    const int count = std::atoi(wanted);
    for (int row = 0; row < count; ++row)
        table.AppendRow("ENTRY_" + std::to_string(row),
                        "~2Entry~1 number " + std::to_string(row) + " of the round^with a second line");
    return table;
}

// Every other entry translated, the rest as their source.
StringTable HalfTranslated(const StringTable& english) {
    StringTable german;
    for (int row = 0; row < english.GetItemCount(); ++row) {
        const std::string value(english.PeekItemText(row, StringTable::kValueColumn));
        german.AppendRow(english.PeekItemText(row, StringTable::kIdColumn),
                         row % 2 == 0 && !value.empty() ? "DE " + value : value);
    }
    return german;
}

class TranslatorRoundTest : public MainWindowFixture {
protected:
    std::string English() const { return PathIn("MurvoEnglish.bin"); }
    std::string German() const { return PathIn("MurvoGerman.bin"); }
    std::string ProjectFile() const { return PathIn("German.murvoproject"); }
    widgets::TranslationPane& Pane() { return *Dlg().Projects().Pane(); }
    std::optional<ReviewState> StateOf(int row) { return Dlg().Document().ReviewStateOf(row); }
    void FocusTranslation() {
        ActivateMainWindow();
        Pane().TranslationBox().setFocus();
        ASSERT_EVENTUALLY(Pane().TranslationBox().hasFocus());
    }
    // Runs `step`, printing how long it took.
    void Timed(const char* name, const std::function<void()>& step) {
        QElapsedTimer timer;
        timer.start();
        step();
        std::cout << "round step: " << name << ": " << timer.elapsed() << " ms" << std::endl;
    }
};

TEST_F(TranslatorRoundTest, FromNewProjectToPoAndBack) {
    StringTable english;
    Timed("tables made", [&] {
        english = EnglishTable();
        ASSERT_TRUE(murvo::SaveTable(English(), murvo::FileFormat::kGame, english).ok());
        ASSERT_TRUE(murvo::SaveTable(German(), murvo::FileFormat::kGame, HalfTranslated(english)).ok());
    });
    ASSERT_GT(english.GetItemCount(), 8);

    Timed("new project", [&] { MakeNewProject("MurvoEnglish.bin", "MurvoGerman.bin", "German.murvoproject"); });
    ASSERT_NE(Dlg().Document().Project(), nullptr);
    EXPECT_EQ(StateOf(0), ReviewState::kDraft);
    EXPECT_EQ(StateOf(1), ReviewState::kUntranslated);

    // Approved from the first entry on, three times, with Ctrl+Enter in the pane.
    Dlg().MakeCurrent(0);
    FocusTranslation();
    Timed("3 approvals with Ctrl+Enter", [&] {
        for (int approval = 0; approval < 3; ++approval) PressKey(Qt::Key_Return, Qt::ControlModifier);
    });
    for (int row = 0; row < 3; ++row) EXPECT_EQ(StateOf(row), ReviewState::kApproved) << row;
    ASSERT_EQ(Dlg().Document().Current(), 3);

    // The fourth marked for review with a note: the note typed, then "n" in the state box.
    Pane().NoteBox().setFocus();
    ASSERT_EVENTUALLY(Pane().NoteBox().hasFocus());
    TypeKeys("Ask the writer");
    PressKey(Qt::Key_K, Qt::AltModifier);
    ASSERT_EVENTUALLY(Pane().StateBox().hasFocus());
    Timed("marked for review", [&] { TypeKeys("n"); });
    EXPECT_EQ(StateOf(3), ReviewState::kNeedsReview);
    EXPECT_EQ(Dlg().Document().NoteOf(3), "Ask the writer");

    // A limit of 10 bytes for the first entry's ID, set in the dialog by its keys.
    const std::string firstId(english.PeekItemText(0, StringTable::kIdColumn));
    Timed("limits dialog", [&] {
        WhileModal(
            [&] {
                PressKey(Qt::Key_A, Qt::AltModifier);
                auto* dialog = qobject_cast<LimitsDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(dialog, nullptr);
                ASSERT_EVENTUALLY(dialog->LimitRows() == 1 && dialog->Field(0, LimitsDialog::kPattern)->hasFocus());
                TypeKeys(QString::fromStdString(firstId));
                PressKey(Qt::Key_Tab);
                TypeKeys("10");
                PressKey(Qt::Key_Return);
            },
            [&] { Dlg().SendCommand(ids::kProjectLimits); });
    });

    // Closed (the table saved) and reopened in a new window: states, notes and limits are back.
    Timed("save", [&] { Dlg().OnSaveCurrent(); });
    Timed("window closed and made again", [&] { RestartWindow(); });
    Timed("reopen", [&] { Dlg().Projects().OpenProject(ProjectFile()); });
    ASSERT_NE(Dlg().Document().Project(), nullptr);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(StateOf(row), ReviewState::kApproved) << row;
    EXPECT_EQ(StateOf(3), ReviewState::kNeedsReview);
    EXPECT_EQ(Dlg().Document().NoteOf(3), "Ask the writer");
    ASSERT_EQ(Dlg().Document().Project()->Settings().limits.size(), 1u);
    EXPECT_EQ(Dlg().Document().Project()->Settings().limits[0].bytes, 10u);
    Dlg().MakeCurrent(0);
    EXPECT_TRUE(Pane().LimitCounter().property("exceeded").toBool()) << Pane().LimitCounter().text().toStdString();

    // The second entry's source changed outside: approved, it needs review again on opening.
    StringTable changed = english;
    changed.SetItemText(1, StringTable::kValueColumn, "A changed source text");
    ASSERT_TRUE(murvo::SaveTable(English(), murvo::FileFormat::kGame, changed).ok());
    Timed("close", [&] { Dlg().SendCommand(ids::kCloseReference); });
    prompts.AnswerMessage(IDOK);
    Timed("reopen after a source changed", [&] { Dlg().Projects().OpenProject(ProjectFile()); });
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].text.find("1 approved entries need review again"), std::string::npos)
        << prompts.messages[0].text;
    EXPECT_EQ(StateOf(1), ReviewState::kNeedsReview);
    EXPECT_EQ(StateOf(0), ReviewState::kApproved);

    // Exported to PO with the project's source, notes and states: msgattrib sees the fuzzy ones.
    const std::string po = PathIn("German.po");
    prompts.AnswerFile(po);
    prompts.AnswerMessage(IDOK);
    Timed("export to PO", [&] { Dlg().SendCommand(ids::kExport); });
    ASSERT_TRUE(Exists(po));
    murvo::test::ToolRun fuzzy;
    Timed("msgattrib --only-fuzzy", [&] {
        fuzzy = murvo::test::RunTool("msgattrib --only-fuzzy --no-wrap " + murvo::test::ShellQuoted(po), Folder());
    });
    ASSERT_EQ(fuzzy.exitCode, 0) << fuzzy.output;
    EXPECT_NE(fuzzy.output.find("# Ask the writer"), std::string::npos) << fuzzy.output;
    const std::string approvedId(english.PeekItemText(2, StringTable::kIdColumn));
    EXPECT_EQ(fuzzy.output.find("msgctxt \"" + approvedId + "\""), std::string::npos) << fuzzy.output;
    const murvo::test::ToolRun check =
        murvo::test::RunTool("msgfmt --check -o /dev/null " + murvo::test::ShellQuoted(po), Folder());
    EXPECT_EQ(check.exitCode, 0) << check.output;

    // A reviewer cleared the fuzzy flags in Poedit's way: imported back, those entries are approved.
    const std::string reviewed = PathIn("Reviewed.po");
    ASSERT_EQ(murvo::test::RunTool("msgattrib --clear-fuzzy " + murvo::test::ShellQuoted(po) + " -o " +
                                       murvo::test::ShellQuoted(reviewed),
                                   Folder())
                  .exitCode,
              0);
    prompts.AnswerFile(reviewed);
    prompts.AnswerMessage(IDOK);
    Timed("import the PO back", [&] { Dlg().SendCommand(ids::kImportTranslations); });
    ASSERT_EQ(prompts.messages.size(), 3u);
    EXPECT_NE(prompts.messages[2].text.find("states and notes taken into the project"), std::string::npos)
        << prompts.messages[2].text;
    EXPECT_EQ(StateOf(3), ReviewState::kApproved);
    EXPECT_EQ(Dlg().Document().NoteOf(3), "Ask the writer");
    EXPECT_EQ(Dlg().Document().Project()->Counts()[ReviewState::kApproved],
              static_cast<std::size_t>(english.GetItemCount()) -
                  Dlg().Document().Project()->Counts()[ReviewState::kUntranslated]);
}

}  // namespace
