// SPDX-License-Identifier: GPL-3.0-or-later
// A translation project in the editor: File > New Project over a source and a half-translated
// table, the translation pane under the list, Ctrl+Enter and Ctrl+Shift+Enter through it,
// Ctrl+J, the live length limit, the limits dialog, and the states, notes and limits back after
// reopening; the pane with a reference alone.
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ByteTextInput.h"
#include "Eventually.h"
#include "FilterBar.h"
#include "Keyboard.h"
#include "LimitsDialog.h"
#include "MainWindowFixture.h"
#include "Project.h"
#include "ProjectFile.h"
#include "Settings.h"
#include "TranslationPane.h"
#include "resource.h"

namespace {

using murvo::exchange::ReviewState;

const std::vector<Row> kEnglish = {
    {"MENU_START", "Start"}, {"PLACE", "Hollowmere"}, {"MENU_QUIT", "Quit"}, {"GREETING", "Hello"}};
const std::vector<Row> kGerman = {
    {"MENU_START", "Starten"}, {"PLACE", "Hollowmere"}, {"MENU_QUIT", "Quit"}, {"GREETING", "Hallo"}};

class ProjectPaneTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        WriteBytes(PathIn("MurvoEnglish.bin"), CanonicalGameFileBytes(kEnglish));
        WriteBytes(PathIn("MurvoGerman.txt"), LinePairBytes(kGerman));
    }
    void NewProject() {
        MakeNewProject("MurvoEnglish.bin", "MurvoGerman.txt", "German.murvoproject");
        ASSERT_NE(Dlg().Document().Project(), nullptr);
        ASSERT_TRUE(Dlg().Projects().Pane());
    }
    std::string ProjectPath() const { return PathIn("German.murvoproject"); }
    widgets::TranslationPane& Pane() { return *Dlg().Projects().Pane(); }
    std::string PaneText() { return Pane().TranslationBox().toPlainText().toStdString(); }
    std::optional<ReviewState> StateOf(int row) { return Dlg().Document().ReviewStateOf(row); }
    void FocusTheWindow() {
        Dlg().Window()->activateWindow();
        ASSERT_EVENTUALLY_EQ(QApplication::activeWindow(), Dlg().Window());
    }
    void FocusTranslation() {
        FocusTheWindow();
        Pane().TranslationBox().setFocus();
        ASSERT_EVENTUALLY(Pane().TranslationBox().hasFocus());
    }
};

TEST_F(ProjectPaneTest, ATranslatorApprovesAndDraftsThroughThePane) {
    NewProject();
    EXPECT_TRUE(Pane().isVisible());
    EXPECT_EQ(Dlg().Document().File(), PathIn("MurvoGerman.txt"));
    // Translated entries start as drafts, the others untranslated.
    EXPECT_EQ(StateOf(0), ReviewState::kDraft);
    EXPECT_EQ(StateOf(1), ReviewState::kUntranslated);

    // Ctrl+J takes the first entry that is not approved into the pane.
    FocusTheWindow();
    Dlg().m_list.SetFocus();
    PressKey(Qt::Key_J, Qt::ControlModifier);
    ASSERT_EVENTUALLY_EQ(Dlg().Document().Current(), 0);
    EXPECT_EQ(PaneText(), "Starten");

    // Ctrl+Enter approves it as it stands and moves on to the next that is not approved.
    FocusTranslation();
    PressKey(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EVENTUALLY_EQ(Dlg().Document().Current(), 1);
    EXPECT_EQ(StateOf(0), ReviewState::kApproved);
    EXPECT_EQ(PaneText(), "Hollowmere");
    // A name that stays the same is approved too.
    PressKey(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EVENTUALLY_EQ(Dlg().Document().Current(), 2);
    EXPECT_EQ(StateOf(1), ReviewState::kApproved);

    // Typed in the pane, with a note, applied as a draft with Ctrl+Shift+Enter.
    Pane().TranslationBox().selectAll();
    TypeKeys("Beenden");
    Pane().NoteBox().setFocus();
    ASSERT_EVENTUALLY(Pane().NoteBox().hasFocus());
    TypeKeys("Ask");
    PressKey(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EVENTUALLY_EQ(Dlg().Document().Current(), 3);
    EXPECT_EQ(Rows()[2].value, "Beenden");
    EXPECT_EQ(StateOf(2), ReviewState::kDraft);
    EXPECT_EQ(Dlg().Document().NoteOf(2), "Ask");
    EXPECT_EQ(Pane().StateBox().currentText(), "draft");
    // Marked for review with a note, through the state box's key: it stays on the entry.
    Pane().NoteBox().setFocus();
    ASSERT_EVENTUALLY(Pane().NoteBox().hasFocus());
    TypeKeys("Formal?");
    PressKey(Qt::Key_K, Qt::AltModifier);
    ASSERT_EVENTUALLY(Pane().StateBox().hasFocus());
    PressKey(Qt::Key_Down);
    EXPECT_EQ(StateOf(3), ReviewState::kNeedsReview);
    EXPECT_EQ(Dlg().Document().NoteOf(3), "Formal?");
    EXPECT_EQ(Dlg().Document().Current(), 3);
    EXPECT_EQ(Pane().StateBox().currentText(), "needs review");
    // The list's state column beside the reference's: the word, an icon, the note as its tip.
    const QAbstractItemModel* model = Dlg().m_list.View()->model();
    ASSERT_EQ(model->columnCount(), 4);
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), "State");
    EXPECT_EQ(model->index(0, 3).data().toString(), "approved");
    EXPECT_FALSE(model->index(0, 3).data(Qt::DecorationRole).isNull());
    EXPECT_EQ(model->index(2, 3).data().toString(), "draft");
    EXPECT_EQ(model->index(2, 3).data(Qt::ToolTipRole).toString(), "Ask");
    EXPECT_EQ(Dlg().References().ProgressLine()->text().toStdString(),
              "3 of 4 translated; 2 of 4 approved, 1 needs review, 1 draft, 0 untranslated");

    // The filter keeps only the entries not yet approved, and lets an entry go once approved.
    Dlg().SendCommand(ids::kFilter);
    ASSERT_TRUE(Dlg().Filter().Bar());
    EXPECT_TRUE(Dlg().Filter().Bar()->NotApprovedBox()->isVisible());
    Dlg().Filter().Bar()->NotApprovedBox()->setChecked(true);
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(0, 0).data().toString(), "MENU_QUIT");
    ASSERT_TRUE(Dlg().Document().SetReviewState(3, ReviewState::kApproved).ok());
    EXPECT_EQ(model->rowCount(), 1);
    ASSERT_TRUE(Dlg().Document().SetReviewState(3, ReviewState::kNeedsReview).ok());
    EXPECT_EQ(model->rowCount(), 2);
    Dlg().Filter().Bar()->Dismiss();
    EXPECT_EQ(model->rowCount(), 4);

    // Editing an approved entry makes it a draft again.
    ClickRow(0);
    Type(ids::kValueBox, "Los");
    Dlg().SendCommand(ids::kApply);
    EXPECT_EQ(StateOf(0), ReviewState::kDraft);
    EXPECT_EQ(model->index(0, 3).data().toString(), "draft");
    // Closing the reference closes the project and takes both columns away.
    Dlg().SendCommand(ids::kCloseReference);
    EXPECT_EQ(Dlg().Document().Project(), nullptr);
    EXPECT_EQ(model->columnCount(), 2);
    EXPECT_FALSE(Pane().isVisible());

    // Closed and reopened: the states and the note are back.
    Dlg().OnSaveCurrent();
    RestartWindow();
    // The project is among the recent files, after the table saved since, and opens from there.
    const std::vector<std::string> recent = settings::RecentFiles();
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[1], ProjectPath());
    Dlg().SendCommand(ids::kRecentFileFirst + 1);
    ASSERT_NE(Dlg().Document().Project(), nullptr);
    EXPECT_EQ(Dlg().Document().Project()->File().Path(), ProjectPath());
    EXPECT_EQ(StateOf(1), ReviewState::kApproved);
    EXPECT_EQ(StateOf(0), ReviewState::kDraft);
    EXPECT_EQ(Dlg().Document().NoteOf(2), "Ask");
    EXPECT_EQ(StateOf(3), ReviewState::kNeedsReview);
    EXPECT_EQ(Dlg().Document().NoteOf(3), "Formal?");
}

// What the project file itself holds for an ID: its state, and whether its approval is of
// `approved`.
struct Stored {
    ReviewState state;
    bool approvalOf;
    bool operator==(const Stored&) const = default;
};

Stored StoredIn(const std::string& project, const std::string& id, std::string_view approved) {
    std::unique_ptr<murvo::project::ProjectFile> file;
    EXPECT_TRUE(murvo::project::ProjectFile::Open(project, murvo::project::ProjectFile::Access::kReadOnly, file).ok());
    Stored stored{ReviewState::kUntranslated, false};
    if (!file) return stored;
    EXPECT_TRUE(file->ReadEntries([&](std::size_t, std::span<const murvo::project::StoredEntry> entries) {
                        for (const murvo::project::StoredEntry& entry : entries)
                            if (entry.id == id)
                                stored = {entry.state, entry.approvedTranslation == murvo::project::TextHash(approved)};
                    })
                    .ok());
    return stored;
}

TEST_F(ProjectPaneTest, CtrlEnterAndCtrlShiftEnterAreUndoneWithTheirStates) {
    NewProject();
    const auto undoItem = [&] { return Dlg().MenuItem(ids::kUndo)->text().toStdString(); };
    // Approving an entry as it stands changes only the project: the table stays as saved.
    FocusTheWindow();
    Dlg().m_list.SetFocus();
    PressKey(Qt::Key_J, Qt::ControlModifier);
    ASSERT_EVENTUALLY_EQ(Dlg().Document().Current(), 0);
    FocusTranslation();
    PressKey(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EVENTUALLY_EQ(Dlg().Document().Current(), 1);
    EXPECT_EQ(StateOf(0), ReviewState::kApproved);
    EXPECT_EQ(undoItem(), "&Undo Approve\tCtrl+Z");
    EXPECT_FALSE(Dlg().Document().IsModified());

    // The approved entry typed over and approved again; then another applied as a draft.
    ClickRow(0);
    FocusTranslation();
    Pane().TranslationBox().selectAll();
    TypeKeys("Los");
    PressKey(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EVENTUALLY_EQ(Dlg().Document().Current(), 1);
    EXPECT_EQ(Rows()[0].value, "Los");
    EXPECT_EQ(StateOf(0), ReviewState::kApproved);
    Pane().TranslationBox().selectAll();
    TypeKeys("Hohlmoor");
    PressKey(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EVENTUALLY_EQ(Dlg().Document().Current(), 2);
    EXPECT_EQ(StateOf(1), ReviewState::kDraft);
    EXPECT_EQ(undoItem(), "&Undo Apply as Draft\tCtrl+Z");
    EXPECT_TRUE(Dlg().Document().IsModified());

    // Each Ctrl+Z takes back a text and its state together, in the file too, where the
    // approval from before holds the text it approved.
    const struct {
        int row;
        std::string value;
        ReviewState state;
        Stored stored;
        bool modified;
    } undone[] = {
        {1, "Hollowmere", ReviewState::kUntranslated, {ReviewState::kUntranslated, false}, true},
        {0, "Starten", ReviewState::kApproved, {ReviewState::kApproved, true}, false},
        {0, "Starten", ReviewState::kDraft, {ReviewState::kDraft, true}, false},
    };
    const std::vector<std::string> ids = {"MENU_START", "PLACE"};
    Dlg().m_list.SetFocus();
    for (const auto& step : undone) {
        SCOPED_TRACE(step.value);
        PressKey(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Dlg().Document().Current(), step.row);
        EXPECT_EQ(Rows()[static_cast<std::size_t>(step.row)].value, step.value);
        EXPECT_EQ(StateOf(step.row), step.state);
        EXPECT_EQ(StoredIn(ProjectPath(), ids[static_cast<std::size_t>(step.row)], step.value), step.stored);
        EXPECT_EQ(Dlg().Document().IsModified(), step.modified);
    }
    EXPECT_FALSE(Dlg().MenuItem(ids::kUndo)->isEnabled());

    // Ctrl+Y takes them all again.
    for (int i = 0; i < 3; ++i) PressKey(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Rows()[0].value, "Los");
    EXPECT_EQ(Rows()[1].value, "Hohlmoor");
    EXPECT_EQ(StateOf(0), ReviewState::kApproved);
    EXPECT_EQ(StateOf(1), ReviewState::kDraft);
    EXPECT_EQ(StoredIn(ProjectPath(), "MENU_START", "Los"), (Stored{ReviewState::kApproved, true}));
    EXPECT_EQ(StoredIn(ProjectPath(), "PLACE", "Hohlmoor").state, ReviewState::kDraft);
    EXPECT_EQ(Dlg().Document().Current(), 1);
    EXPECT_TRUE(Dlg().Document().IsModified());

    // An approved entry typed over in the main window is a draft, and approved again when
    // that is undone.
    ClickRow(0);
    Type(ids::kValueBox, "Weg");
    Dlg().SendCommand(ids::kApply);
    EXPECT_EQ(StateOf(0), ReviewState::kDraft);
    Dlg().m_list.SetFocus();
    PressKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Rows()[0].value, "Los");
    EXPECT_EQ(StateOf(0), ReviewState::kApproved);
    EXPECT_EQ(StoredIn(ProjectPath(), "MENU_START", "Los"), (Stored{ReviewState::kApproved, true}));
    PressKey(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Rows()[0].value, "Weg");
    EXPECT_EQ(StateOf(0), ReviewState::kDraft);
}

TEST_F(ProjectPaneTest, TheLimitCounterTurnsRedAsTheTranslationGrows) {
    murvo::project::ProjectSettings settings;
    settings.sourceTable = "MurvoEnglish.bin";
    settings.translationTable = "MurvoGerman.txt";
    settings.limits = {{"MENU_*", 8, std::nullopt, std::nullopt, "", 0}};
    ASSERT_TRUE(murvo::project::ProjectFile::Create(ProjectPath(), settings).ok());
    Dlg().Projects().OpenProject(ProjectPath());
    ASSERT_TRUE(Dlg().Projects().Pane());
    ClickRow(0);
    EXPECT_EQ(Pane().LimitCounter().text().toStdString(), "7 of 8 bytes");
    EXPECT_FALSE(Pane().LimitCounter().property("exceeded").toBool());
    FocusTranslation();
    Pane().TranslationBox().moveCursor(QTextCursor::End);
    TypeKeys("!!");
    EXPECT_EQ(Pane().LimitCounter().text().toStdString(), "9 of 8 bytes");
    EXPECT_TRUE(Pane().LimitCounter().property("exceeded").toBool());
    // F8 stops at an entry over its limit as at any other problem.
    PressKey(Qt::Key_Return, Qt::ControlModifier);
    ClickRow(3);
    FocusTheWindow();
    Dlg().m_list.SetFocus();
    PressKey(Qt::Key_F8);
    ASSERT_EVENTUALLY_EQ(Dlg().Document().Current(), 0);
}

TEST_F(ProjectPaneTest, WithAReferenceAloneThePaneAppliesAndWalksTheUntranslated) {
    Dlg().OpenFileAtStart(PathIn("MurvoGerman.txt"));
    EXPECT_FALSE(Dlg().Projects().Pane() && Pane().isVisible());
    prompts.AnswerFile(PathIn("MurvoEnglish.bin"));
    Dlg().SendCommand(ids::kOpenReference);
    ASSERT_TRUE(Dlg().Projects().Pane());
    EXPECT_TRUE(Pane().isVisible());
    // No project: no state and no note to keep.
    EXPECT_FALSE(Pane().NoteBox().isVisible());
    EXPECT_FALSE(Pane().StateBox().isVisible());

    // Ctrl+J stops at the entries still as their source: PLACE, then MENU_QUIT.
    FocusTheWindow();
    Dlg().m_list.SetFocus();
    PressKey(Qt::Key_J, Qt::ControlModifier);
    ASSERT_EVENTUALLY_EQ(Dlg().Document().Current(), 1);
    EXPECT_EQ(Pane().findChild<QWidget*>("paneSource")->property("plainText").toString(), "Hollowmere");
    PressKey(Qt::Key_J, Qt::ControlModifier);
    ASSERT_EVENTUALLY_EQ(Dlg().Document().Current(), 2);

    // Ctrl+Enter applies what was typed and goes on to the next untranslated entry, round the end.
    FocusTranslation();
    Pane().TranslationBox().selectAll();
    TypeKeys("Beenden");
    PressKey(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EVENTUALLY_EQ(Dlg().Document().Current(), 1);
    EXPECT_EQ(Rows()[2].value, "Beenden");
    EXPECT_TRUE(Pane().TranslationBox().hasFocus());
    // The last one translated: nothing is left to go to, which is told.
    prompts.AnswerMessage(IDOK);
    Pane().TranslationBox().selectAll();
    TypeKeys("Hohlmeer");
    PressKey(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "Every entry of the reference is translated.");
    EXPECT_EQ(Rows()[1].value, "Hohlmeer");
    EXPECT_EQ(Dlg().References().ProgressLine()->text().toStdString(), "4 of 4 translated");

    // Closing the reference hides the pane again.
    Dlg().SendCommand(ids::kCloseReference);
    EXPECT_FALSE(Pane().isVisible());
}

TEST_F(ProjectPaneTest, WhatIsTypedInThePaneIsKeptWhenAnotherEntryIsChosen) {
    NewProject();
    ClickRow(1);
    FocusTranslation();
    Pane().TranslationBox().selectAll();
    TypeKeys("Hohlmeer");
    Pane().NoteBox().setFocus();
    ASSERT_EVENTUALLY(Pane().NoteBox().hasFocus());
    TypeKeys("Or keep the name?");
    // Another entry chosen in the list: the untranslated entry keeps its translation as a draft.
    ClickRow(3);
    ASSERT_EQ(Dlg().Document().Current(), 3);
    EXPECT_EQ(Rows()[1].value, "Hohlmeer");
    EXPECT_EQ(StateOf(1), ReviewState::kDraft);
    EXPECT_EQ(Dlg().Document().NoteOf(1), "Or keep the name?");
    EXPECT_EQ(PaneText(), "Hallo");
    // Undone like an Apply.
    Dlg().SendCommand(ids::kUndo);
    EXPECT_EQ(Rows()[1].value, "Hollowmere");

    // An approved entry typed in and left with Ctrl+J is a draft again; one only looked at is as it was.
    ASSERT_TRUE(Dlg().Document().SetReviewState(0, ReviewState::kApproved).ok());
    ClickRow(0);
    FocusTranslation();
    Pane().TranslationBox().moveCursor(QTextCursor::End);
    TypeKeys("!");
    PressKey(Qt::Key_J, Qt::ControlModifier);
    ASSERT_EVENTUALLY(Dlg().Document().Current() != 0);
    EXPECT_EQ(Rows()[0].value, "Starten!");
    EXPECT_EQ(StateOf(0), ReviewState::kDraft);
    const std::size_t steps = Dlg().Document().UndoStack().count();
    ClickRow(2);
    ClickRow(3);
    EXPECT_EQ(Dlg().Document().UndoStack().count(), steps);
}

TEST_F(ProjectPaneTest, WhatIsTypedInThePaneIsSavedAndAskedAbout) {
    NewProject();
    ClickRow(1);
    FocusTranslation();
    Pane().TranslationBox().selectAll();
    TypeKeys("Hohlmeer");
    // Ctrl+S writes it with the rest.
    PressKey(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EVENTUALLY(ReadBytes(PathIn("MurvoGerman.txt")).find("Hohlmeer") != std::string::npos);
    EXPECT_FALSE(Dlg().Document().IsModified());
    // Typed and the table left: the unsaved-changes question is asked.
    FocusTranslation();
    Pane().TranslationBox().moveCursor(QTextCursor::End);
    TypeKeys("!");
    prompts.AnswerMessage(IDCANCEL);
    Dlg().SendCommand(ids::kOpenBin);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].text.find("changes that have not been saved"), std::string::npos);
    EXPECT_EQ(Rows()[1].value, "Hohlmeer!");
}

TEST_F(ProjectPaneTest, TheWalkFromThePaneKeepsTheFocusThereAndTheNoteShown) {
    NewProject();
    ClickRow(0);
    FocusTranslation();
    // Ctrl+J and F8 from the pane: the next translation can be typed at once.
    PressKey(Qt::Key_J, Qt::ControlModifier);
    ASSERT_EVENTUALLY_EQ(Dlg().Document().Current(), 1);
    EXPECT_TRUE(Pane().TranslationBox().hasFocus());
    // A translation and a note typed, then marked for review: both kept and shown.
    Pane().TranslationBox().selectAll();
    TypeKeys("Hohlmeer");
    Pane().NoteBox().setFocus();
    ASSERT_EVENTUALLY(Pane().NoteBox().hasFocus());
    TypeKeys("Keep the name?");
    PressKey(Qt::Key_K, Qt::AltModifier);
    ASSERT_EVENTUALLY(Pane().StateBox().hasFocus());
    TypeKeys("n");
    EXPECT_EQ(StateOf(1), ReviewState::kNeedsReview);
    EXPECT_EQ(Dlg().Document().NoteOf(1), "Keep the name?");
    EXPECT_EQ(Pane().NoteBox().text(), "Keep the name?");
    // Approved afterwards, the note stays the project's.
    FocusTranslation();
    PressKey(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EVENTUALLY_EQ(Dlg().Document().Current(), 2);
    EXPECT_EQ(StateOf(1), ReviewState::kApproved);
    EXPECT_EQ(Dlg().Document().NoteOf(1), "Keep the name?");
}

TEST_F(ProjectPaneTest, TheLimitsDialogChecksAsTypedAndTheCounterFollows) {
    EXPECT_FALSE(Dlg().MenuItem(ids::kProjectLimits)->isEnabled());
    NewProject();
    EXPECT_TRUE(Dlg().MenuItem(ids::kProjectLimits)->isEnabled());
    ClickRow(0);
    EXPECT_EQ(Pane().LimitCounter().text().toStdString(), "");
    QString problemSeen;
    bool okWhileWrong = true;
    WhileModal(
        [&] {
            auto* dialog = qobject_cast<LimitsDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            PressKey(Qt::Key_G, Qt::AltModifier);
            TypeKeys("1.5");
            PressKey(Qt::Key_A, Qt::AltModifier);
            ASSERT_EVENTUALLY_EQ(dialog->LimitRows(), 1);
            ASSERT_EVENTUALLY(dialog->Field(0, LimitsDialog::kPattern)->hasFocus());
            TypeKeys("MENU_*");
            PressKey(Qt::Key_Tab);
            TypeKeys("5x");
            problemSeen = dialog->Problem();
            okWhileWrong = dialog->OkButton()->isEnabled();
            PressKey(Qt::Key_Backspace);
            PressKey(Qt::Key_Return);
        },
        [&] { Dlg().SendCommand(ids::kProjectLimits); });
    EXPECT_EQ(problemSeen, "Limit 1: bytes take a whole number greater than 0, not \"5x\".");
    EXPECT_FALSE(okWhileWrong);
    // Taken at once: the pane's counter, and F8, which now stops at the entry over its limit.
    EXPECT_EQ(Pane().LimitCounter().text().toStdString(), "7 of 7 bytes, 1.5 times its source; 7 of 5 bytes");
    EXPECT_TRUE(Pane().LimitCounter().property("exceeded").toBool());
    ClickRow(3);
    FocusTheWindow();
    Dlg().m_list.SetFocus();
    PressKey(Qt::Key_F8);
    ASSERT_EVENTUALLY_EQ(Dlg().Document().Current(), 0);

    // Kept in the project, as murvo project limit keeps them.
    Dlg().SendCommand(ids::kCloseReference);
    std::unique_ptr<murvo::project::Project> reopened;
    ASSERT_TRUE(
        murvo::project::Project::Open(ProjectPath(), murvo::project::ProjectFile::Access::kReadOnly, reopened).ok());
    EXPECT_EQ(reopened->Settings().maxGrowth, 1.5);
    const std::vector<murvo::project::LengthLimit> expected = {{"MENU_*", 5, std::nullopt, std::nullopt, "", 0}};
    EXPECT_EQ(reopened->Settings().limits, expected);
}

TEST_F(ProjectPaneTest, TheLimitsDialogTellsWhatDoesNotHold) {
    struct Case {
        const char* pattern;
        const char* bytes;
        const char* pixels;
        const char* font;
        const char* size;
        const char* problem;
    };
    const Case cases[] = {
        {"", "4", "", "", "", "Limit 1: a limit needs an ID pattern."},
        {"MENU_*", "", "", "", "", "Limit 1: give the most bytes, lines or pixels the IDs may take."},
        {"MENU_*", "0", "", "", "", "Limit 1: bytes take a whole number greater than 0, not \"0\"."},
        {"MENU_*", "", "200", "", "", "Limit 1: a limit in pixels needs a font and a size."},
        {"MENU_*", "", "200", "Sans", "-3", "Limit 1: the size takes a number of points greater than 0, not \"-3\"."},
        {"MENU_*", "", "200", "Sans", "10", ""},
        {"", "", "", "", "", ""},
    };
    for (const Case& each : cases) {
        LimitsDialog dialog(nullptr, std::nullopt, {{"OTHER_*", 3, std::nullopt, std::nullopt, "", 0}});
        dialog.AddButton()->click();
        ASSERT_EQ(dialog.LimitRows(), 2);
        dialog.Field(1, LimitsDialog::kPattern)->setText(each.pattern);
        dialog.Field(1, LimitsDialog::kBytes)->setText(each.bytes);
        dialog.Field(1, LimitsDialog::kPixels)->setText(each.pixels);
        dialog.FontBox(1)->setCurrentText(each.font);
        dialog.Field(1, LimitsDialog::kSize)->setText(each.size);
        QString expected = QString::fromUtf8(each.problem);
        expected.replace("Limit 1", "Limit 2");
        EXPECT_EQ(dialog.Problem(), expected) << each.pattern << " " << each.bytes << " " << each.size;
        EXPECT_EQ(dialog.OkButton()->isEnabled(), expected.isEmpty());
    }
    // The same pattern twice, and a growth that is no number.
    LimitsDialog dialog(nullptr, 2.0, {{"A*", 3, std::nullopt, std::nullopt, "", 0}});
    dialog.AddButton()->click();
    dialog.Field(1, LimitsDialog::kPattern)->setText("A*");
    dialog.Field(1, LimitsDialog::kLines)->setText("2");
    EXPECT_EQ(dialog.Problem(), "Limit 2: A* has a limit above already.");
    dialog.Field(1, LimitsDialog::kPattern)->setText("B*");
    EXPECT_EQ(dialog.Problem(), "");
    dialog.GrowthBox()->setText("much");
    EXPECT_EQ(dialog.Problem(), "The growth takes a number greater than 0, such as 1.5, not \"much\".");
    EXPECT_TRUE(dialog.GrowthBox()->property("wrong").toBool());
    dialog.GrowthBox()->clear();
    dialog.accept();
    EXPECT_EQ(dialog.MaxGrowth(), std::nullopt);
    ASSERT_EQ(dialog.Limits().size(), 2u);
    EXPECT_EQ(dialog.Limits()[1].lines, 2u);
    // Remove takes its row away.
    QTest::mouseClick(qobject_cast<QPushButton*>(dialog.LimitTable()->cellWidget(0, LimitsDialog::kRemove)),
                      Qt::LeftButton);
    EXPECT_EQ(dialog.LimitRows(), 1);
    EXPECT_EQ(dialog.Field(0, LimitsDialog::kPattern)->text(), "B*");
}

TEST_F(ProjectPaneTest, TheTextsShowThroughTheProjectsCodePage) {
    // 0xB9 is ą in windows-1250 and ¹ in windows-1252.
    WriteBytes(PathIn("MurvoGerman.txt"), LinePairBytes({{"MENU_START", "\xB9"}}));
    murvo::project::ProjectSettings settings;
    settings.sourceTable = "MurvoEnglish.bin";
    settings.translationTable = "MurvoGerman.txt";
    settings.codePage = "windows-1250";
    ASSERT_TRUE(murvo::project::ProjectFile::Create(ProjectPath(), settings).ok());
    Dlg().Projects().OpenProject(ProjectPath());
    EXPECT_EQ(Dlg().Document().CodePage().Name(), "windows-1250");
    ClickRow(0);
    EXPECT_EQ(Pane().TranslationBox().toPlainText(), QString::fromUtf8("\u0105"));
}

TEST_F(ProjectPaneTest, AProjectOpenElsewhereIsRefusedWithItsName) {
    ASSERT_TRUE(murvo::project::ProjectFile::Create(ProjectPath(), {}).ok());
    std::unique_ptr<murvo::project::Project> holder;
    ASSERT_TRUE(
        murvo::project::Project::Open(ProjectPath(), murvo::project::ProjectFile::Access::kReadWrite, holder).ok());
    prompts.AnswerMessage(IDOK);
    Dlg().Projects().OpenProject(ProjectPath());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text,
              ProjectPath() + " is open in another MurvoEdit or murvo: close it there first.");
    EXPECT_EQ(Dlg().Document().Project(), nullptr);
    EXPECT_FALSE(Dlg().Projects().Pane());
}

}  // namespace
