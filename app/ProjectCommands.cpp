// SPDX-License-Identifier: GPL-3.0-or-later
// The translation project: a project file over a source table (opened as the reference) and a
// translation table (opened as the table), the translation pane under the list, and the walk
// through the entries that are not approved.
#include "ProjectCommands.h"

#include <QBoxLayout>
#include <QDialog>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "FilterBar.h"
#include "LanguagesDialog.h"
#include "LimitsDialog.h"
#include "MemoryCommands.h"
#include "Project.h"
#include "QualityCommands.h"
#include "ReferenceCommands.h"
#include "Settings.h"
#include "StringTableDlg.h"
#include "TranslationPane.h"
#include "resource.h"

namespace {

using murvo::exchange::ReviewState;

// Runs a translation project from its creation or opening to the walk through its entries. Opening
// loads the translation table, then the source table as reference, reconciles both with the
// project, and only then hands the project to the document. The document's signals drive the rest:
// a changed reference or project shows or hides the pane, which is made on first need. Texts typed
// in the pane reach the table through ApplyPaneTexts, which also feeds approved entries to the
// memory. With a reference but no project, the pane and the walk still work, going by whether rows
// are translated.
constexpr const char* kTableFilter =
    "Brannox Text Files (Murvo*.bin)|Murvo*.bin|Text Files (*.txt)|*.txt|All Files (*.*)|*.*|";
constexpr const char* kProjectFilter = "MurvoEdit Projects (*.murvoproject)|*.murvoproject|All Files (*.*)|*.*|";
// Tables and project files are chosen under the same key, so each dialog starts from the folder
// the one before it left.
constexpr const char* kProjectFolder = "project";

platform::FileDialogRequest OpenRequest(const char* filter) {
    platform::FileDialogRequest request;
    request.save = false;
    request.filter = filter;
    request.confirmOverwrite = false;
    return request;
}

// What opening found changed since the project last saw its tables, or empty.
std::string ReconcileMessage(const murvo::project::ReconcileReport& report, const murvo::exchange::CodePage& codePage) {
    // Each kind of change adds its own line only when there is something to tell, so an unchanged
    // project gives an empty string and no message box.
    std::string message;
    if (report.sourceChanged != 0)
        message +=
            std::to_string(report.sourceChanged) + " approved entries need review again: their source text changed.\n";
    if (report.translationChanged != 0)
        message += std::to_string(report.translationChanged) +
                   " approved entries are drafts again: their translation changed outside the project.\n";
    if (!report.removed.empty()) {
        message += std::to_string(report.removed.size()) + " entries are no longer in the source:";
        // Keeps the message box readable: with 13 entries removed, ten are named and the line ends
        // "and 3 more".
        constexpr std::size_t kListed = 10;
        for (std::size_t i = 0; i < report.removed.size() && i < kListed; ++i)
            message += (i == 0 ? " " : ", ") + codePage.ToUtf8(report.removed[i].first);
        if (report.removed.size() > kListed)
            message += " and " + std::to_string(report.removed.size() - kListed) + " more";
        message += ".\n";
    }
    return message;
}

}  // namespace

ProjectCommands::ProjectCommands(CStringTableDlg& window, ReferenceCommands& references, MemoryCommands& memory)
    : m_window(window), m_document(window.Document()), m_references(references), m_memory(memory) {
    // After the reference's own state: the pane shows while a reference is open.
    connect(&m_document, &TableDocument::referenceChanged, this, &ProjectCommands::ShowTranslationPane);
    connect(&m_document, &TableDocument::projectChanged, this, &ProjectCommands::ShowProjectState);
    connect(&m_document, &TableDocument::projectWriteFailed, this,
            [this](const QString& message) { m_window.MessageBox(message.toStdString(), {}, MB_OK | MB_ICONERROR); });
}

// Everything is asked before anything is written, so cancelling at any of the dialogs leaves no
// project file behind.
void ProjectCommands::OnNewProject() {
    const std::optional<std::string> source =
        m_window.Desktop().ChooseFileInLastFolder(OpenRequest(kTableFilter), kProjectFolder);
    if (!source) return;
    const std::optional<std::string> translation =
        m_window.Desktop().ChooseFileInLastFolder(OpenRequest(kTableFilter), kProjectFolder);
    if (!translation) return;
    platform::FileDialogRequest save;
    save.save = true;
    save.filter = kProjectFilter;
    // Offers the translation's own folder and name: "work/quest_de.bin" proposes
    // "work/quest_de.murvoproject".
    save.initialName = (std::filesystem::path(*translation).parent_path() /
                        (std::filesystem::path(*translation).stem().string() + ".murvoproject"))
                           .string();
    const std::optional<std::string> file = m_window.Desktop().ChooseFileInLastFolder(save, kProjectFolder);
    if (!file) return;
    murvo::project::ProjectSettings settings;
    // The stored paths are worked out against the project file's path, so they can be made only
    // once that file is chosen.
    settings.sourceTable = murvo::project::StoredTablePath(*file, *source);
    settings.translationTable = murvo::project::StoredTablePath(*file, *translation);
    settings.codePage = m_document.CodePage().Name();
    // The local variable does not hide the settings namespace here, because a name before "::" is
    // looked up among namespaces and types only.
    LanguagesDialog languages(m_window.Window(), settings::MemorySourceLanguage(), settings::MemoryTargetLanguage());
    if (languages.exec() != QDialog::Accepted) return;
    settings.sourceLanguage = languages.Source();
    settings.targetLanguage = languages.Target();
    if (murvo::Status created = murvo::project::ProjectFile::Create(*file, settings); !created.ok()) {
        m_window.MessageBox(created.message, {}, MB_OK | MB_ICONERROR);
        return;
    }
    // Opened by the usual way, which asks about unsaved changes. If the user declines there, the
    // new project file stays on disk and can be opened later.
    OpenProject(*file);
}

void ProjectCommands::OnOpenProject() {
    const std::optional<std::string> file =
        m_window.Desktop().ChooseFileInLastFolder(OpenRequest(kProjectFilter), kProjectFolder);
    if (file) OpenProject(*file);
}

void ProjectCommands::OpenProject(const std::string& path) {
    if (m_window.ConfirmDiscardChanges()) OpenConfirmedProject(path);
}

// Works in a fixed order: project file, translation table, source table, reconciling, code page,
// and then the handover to the document. Until the handover the project belongs to the local
// pointer, so each early return closes it, while tables opened by then stay open.
void ProjectCommands::OpenConfirmedProject(const std::string& path) {
    std::unique_ptr<murvo::project::Project> project;
    if (murvo::Status opened =
            murvo::project::Project::Open(path, murvo::project::ProjectFile::Access::kReadWrite, project);
        !opened.ok()) {
        m_window.MessageBox(opened.message, {}, MB_OK | MB_ICONERROR);
        return;
    }
    const std::string translation = project->TranslationPath().string();
    m_window.OpenFileAtStart(translation);
    // The call above gives no result to test, so success is seen from the document now holding the
    // expected file. The reference is tested the same way below.
    if (m_document.File() != translation) return;  // the open said why
    m_references.OpenReference(project->SourcePath().string());
    if (!m_document.Reference() || m_document.Reference()->File() != project->SourcePath()) return;
    murvo::project::ReconcileReport report;
    // Compares the project with both tables, so it needs them open, and it runs while the project
    // is still held here. The report is kept apart and read after the project has moved on.
    if (murvo::Status reconciled = m_document.ReconcileProject(*project, report); !reconciled.ok()) {
        m_window.MessageBox(path + ": " + reconciled.message, {}, MB_OK | MB_ICONERROR);
        return;
    }
    // The project's texts show through its own code page, whatever the last table's was.
    murvo::exchange::CodePage codePage;
    // An unknown code page only warns: the project opens anyway, shown through the code page in
    // use.
    if (murvo::Status known = murvo::exchange::CodePage::Open(project->Settings().codePage, codePage); !known.ok())
        m_window.MessageBox(path + ": " + known.message, {}, MB_OK | MB_ICONWARNING);
    else if (codePage.Name() != m_document.CodePage().Name()) m_window.CodePages().ShowThroughCodePage(codePage);
    // Ownership passes to the document and the local pointer is empty from here on. A failure is
    // only a warning, and the opening goes on.
    if (murvo::Status glossary = m_document.TakeProject(std::move(project)); !glossary.ok())
        m_window.MessageBox(glossary.message, {}, MB_OK | MB_ICONWARNING);
    // Reopened from File > Recent Files as the tables are.
    settings::AddRecentFile(path);
    m_window.Desktop().ShowRecentFiles();
    // Built after the code page was switched, because the names of removed entries are converted
    // through the document's code page.
    if (const std::string changed = ReconcileMessage(report, m_document.CodePage()); !changed.empty())
        m_window.MessageBox(path + " was opened.\n" + changed, {}, MB_OK | MB_ICONINFORMATION);
}

void ProjectCommands::ShowProjectState() {
    // First in order, because taking the checks puts the spelling underline into the pane's box,
    // and that needs the pane to exist.
    ShowTranslationPane();
    TakeProjectChecks(m_window);
    m_references.ShowTranslationProgress();
}

void ProjectCommands::ShowTranslationPane() {
    // A project is open over its reference, so the reference decides.
    const bool open = m_document.Reference() != nullptr;
    // The walk needs only a reference, while the limits, languages and glossary belong to a
    // project; hence the two loops with different conditions.
    for (const int item : {ids::kNextUnapproved, ids::kPreviousUnapproved})
        m_window.EnableMenuItem(item, open ? TRUE : FALSE);
    for (const int item : {ids::kProjectLimits, ids::kProjectLanguages, ids::kImportGlossary, ids::kExportGlossary})
        m_window.EnableMenuItem(item, m_document.Project() ? TRUE : FALSE);
    // Made once and then only shown or hidden. The QPointer turns null if the window deletes the
    // pane, so no dangling pointer is tested here.
    if (QDialog* window = m_window.Window(); window && open && !m_pane) {
        m_pane = new widgets::TranslationPane(m_document, window);
        // Kept hidden while it is put into the layout; SetStripShown at the end decides whether it
        // appears.
        m_pane->hide();
        if (auto* column = qobject_cast<QBoxLayout*>(window->layout())) column->addWidget(m_pane);
        connect(m_pane, &widgets::TranslationPane::applyRequested, this, &ProjectCommands::ApplyFromPane);
        // A state chosen in the pane applies to the current entry and stays there, unlike
        // applyRequested, which moves on.
        connect(m_pane, &widgets::TranslationPane::stateChosen, this,
                [this](ReviewState state) { ApplyPaneTexts(m_document.Current(), state); });
        // The row comes with the signal, since the edits belong to the entry being left and not to
        // whichever is current by then.
        connect(m_pane, &widgets::TranslationPane::editsLeft, this,
                [this](int row) { ApplyPaneTexts(row, std::nullopt); });
        connect(m_pane, &widgets::TranslationPane::characterRefused, this, [this](const QString& character) {
            m_window.MessageBox(widgets::RefusalMessage(character), {}, MB_OK | MB_ICONWARNING);
        });
        m_window.Desktop().TakeFileDrops(*m_pane);
        // Fills the suggestions at once and keeps them in step with the current entry. It belongs
        // in this block, as it must run once for a pane.
        m_memory.FollowPaneSuggestions(*m_pane);
    }
    if (m_pane) {
        // Refreshed before it is shown, so it does not appear with the texts of an earlier entry.
        m_pane->ShowCurrentEntry();
        widgets::SetStripShown(m_pane, open);
    }
}

void ProjectCommands::KeepPaneEdits() {
    if (m_pane) m_pane->KeepEdits();
}

void ProjectCommands::ApplyFromPane(ReviewState state) {
    // When nothing was applied the walk stays put, so the user's text remains in the box to be
    // corrected.
    if (!ApplyPaneTexts(m_document.Current(), state)) return;
    OnNextUnapproved();
    // The focus returns to the box so that one entry after another can be typed without the mouse.
    // The pane exists here, as ApplyPaneTexts returns true only with one.
    m_pane->TranslationBox().setFocus();
}

bool ProjectCommands::ApplyPaneTexts(int row, std::optional<ReviewState> state) {
    // Without a current row there is nothing to write to.
    if (row < 0 || !m_pane) return false;
    const std::optional<std::string> value = m_pane->TranslationBytes();
    if (!value) return false;  // the box refused the character as it was typed
    // Read before the apply, after which the pane shows the document's texts again.
    const std::string note = m_pane->Note();
    if (murvo::Status written = m_document.ApplyReviewed(row, *value, state, note); !written.ok()) {
        m_window.MessageBox(written.message, {}, MB_OK | MB_ICONERROR);
        return false;
    }
    // Reached only after the document took the text, which the memory reads back from it. An empty
    // optional does not equal kApproved, so edits merely left behind are not fed.
    if (state == ReviewState::kApproved) m_memory.FeedApprovedEntry(row);
    return true;
}

void ProjectCommands::OnNextUnapproved() { GoToUnapproved(true); }

void ProjectCommands::OnPreviousUnapproved() { GoToUnapproved(false); }

void ProjectCommands::GoToUnapproved(bool forward) {
    const murvo::exchange::ReferenceTable* reference = m_document.Reference();
    if (!reference) return;
    if (!m_document.Project()) {
        // Without states, an entry of the reference whose Value is empty or still the source's.
        const auto untranslated = [reference](int row) {
            // Rows the reference does not know are passed over: they have no source to translate
            // from.
            return reference->ReferenceRowOf(row) >= 0 && !reference->IsRowTranslated(row);
        };
        if (!m_window.GoToRowWhere(forward, untranslated))
            m_window.MessageBox("Every entry of the reference is translated.", {}, MB_OK | MB_ICONINFORMATION);
        return;
    }
    const auto unapproved = [this](int row) {
        const std::optional<ReviewState> state = m_document.ReviewStateOf(row);
        // A row without a review state gives an empty optional and is skipped, so the walk stops
        // only at entries the project tracks.
        return state && *state != ReviewState::kApproved;
    };
    if (!m_window.GoToRowWhere(forward, unapproved))
        m_window.MessageBox("Every entry is approved.", {}, MB_OK | MB_ICONINFORMATION);
}

void ProjectCommands::OnProjectLimits() {
    // Held as const: the dialog gets the present values, and changes go through the document's
    // SetProjectLimits.
    const murvo::project::Project* project = m_document.Project();
    if (!project) return;
    LimitsDialog dialog(m_window.Window(), project->Settings().maxGrowth, project->Settings().limits);
    if (dialog.exec() != QDialog::Accepted) return;
    if (murvo::Status saved = m_document.SetProjectLimits(dialog.MaxGrowth(), dialog.Limits()); !saved.ok())
        m_window.MessageBox(saved.message, {}, MB_OK | MB_ICONERROR);
}
