// SPDX-License-Identifier: GPL-3.0-or-later
// The translation project: a project file over a source table (opened as the reference) and a
// translation table (opened as the table), the translation pane under the list, and the walk
// through the entries that are not approved.
#include <QBoxLayout>
#include <QDialog>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "FilterBar.h"
#include "LanguagesDialog.h"
#include "LimitsDialog.h"
#include "Project.h"
#include "QualityCommands.h"
#include "Settings.h"
#include "StringTableDlg.h"
#include "resource.h"

namespace {

using murvo::exchange::ReviewState;

constexpr const char* kTableFilter =
    "Brannox Text Files (Murvo*.bin)|Murvo*.bin|Text Files (*.txt)|*.txt|All Files (*.*)|*.*|";
constexpr const char* kProjectFilter = "MurvoEdit Projects (*.murvoproject)|*.murvoproject|All Files (*.*)|*.*|";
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
    std::string message;
    if (report.sourceChanged != 0)
        message +=
            std::to_string(report.sourceChanged) + " approved entries need review again: their source text changed.\n";
    if (report.translationChanged != 0)
        message += std::to_string(report.translationChanged) +
                   " approved entries are drafts again: their translation changed outside the project.\n";
    if (!report.removed.empty()) {
        message += std::to_string(report.removed.size()) + " entries are no longer in the source:";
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

void CStringTableDlg::OnNewProject() {
    const std::optional<std::string> source = ChooseFileInLastFolder(OpenRequest(kTableFilter), kProjectFolder);
    if (!source) return;
    const std::optional<std::string> translation = ChooseFileInLastFolder(OpenRequest(kTableFilter), kProjectFolder);
    if (!translation) return;
    platform::FileDialogRequest save;
    save.save = true;
    save.filter = kProjectFilter;
    save.initialName = (std::filesystem::path(*translation).parent_path() /
                        (std::filesystem::path(*translation).stem().string() + ".murvoproject"))
                           .string();
    const std::optional<std::string> file = ChooseFileInLastFolder(save, kProjectFolder);
    if (!file) return;
    murvo::project::ProjectSettings settings;
    settings.sourceTable = murvo::project::StoredTablePath(*file, *source);
    settings.translationTable = murvo::project::StoredTablePath(*file, *translation);
    settings.codePage = m_document.CodePage().Name();
    LanguagesDialog languages(Window(), settings::MemorySourceLanguage(), settings::MemoryTargetLanguage());
    if (languages.exec() != QDialog::Accepted) return;
    settings.sourceLanguage = languages.Source();
    settings.targetLanguage = languages.Target();
    if (murvo::Status created = murvo::project::ProjectFile::Create(*file, settings); !created.ok()) {
        MessageBox(created.message, {}, MB_OK | MB_ICONERROR);
        return;
    }
    OpenProject(*file);
}

void CStringTableDlg::OnOpenProject() {
    const std::optional<std::string> file = ChooseFileInLastFolder(OpenRequest(kProjectFilter), kProjectFolder);
    if (file) OpenProject(*file);
}

void CStringTableDlg::OpenProject(const std::string& path) {
    if (ConfirmDiscardChanges()) OpenConfirmedProject(path);
}

void CStringTableDlg::OpenConfirmedProject(const std::string& path) {
    std::unique_ptr<murvo::project::Project> project;
    if (murvo::Status opened =
            murvo::project::Project::Open(path, murvo::project::ProjectFile::Access::kReadWrite, project);
        !opened.ok()) {
        MessageBox(opened.message, {}, MB_OK | MB_ICONERROR);
        return;
    }
    const std::string translation = project->TranslationPath().string();
    OpenFileAtStart(translation);
    if (m_document.File() != translation) return;  // the open said why
    OpenReference(project->SourcePath().string());
    if (!m_document.Reference() || m_document.Reference()->File() != project->SourcePath()) return;
    murvo::project::ReconcileReport report;
    if (murvo::Status reconciled = m_document.ReconcileProject(*project, report); !reconciled.ok()) {
        MessageBox(path + ": " + reconciled.message, {}, MB_OK | MB_ICONERROR);
        return;
    }
    // The project's texts show through its own code page, whatever the last table's was.
    murvo::exchange::CodePage codePage;
    if (murvo::Status known = murvo::exchange::CodePage::Open(project->Settings().codePage, codePage); !known.ok())
        MessageBox(path + ": " + known.message, {}, MB_OK | MB_ICONWARNING);
    else if (codePage.Name() != m_document.CodePage().Name()) ShowThroughCodePage(codePage);
    if (murvo::Status glossary = m_document.TakeProject(std::move(project)); !glossary.ok())
        MessageBox(glossary.message, {}, MB_OK | MB_ICONWARNING);
    // Reopened from File > Recent Files as the tables are.
    settings::AddRecentFile(path);
    ShowRecentFiles();
    if (const std::string changed = ReconcileMessage(report, m_document.CodePage()); !changed.empty())
        MessageBox(path + " was opened.\n" + changed, {}, MB_OK | MB_ICONINFORMATION);
}

void CStringTableDlg::ShowProjectState() {
    const bool open = m_document.Project() != nullptr;
    if (m_filterBar) m_filterBar->SetReviewBoxShown(open);
    ShowTranslationPane();
    TakeProjectChecks(*this);
    ShowTranslationProgress();
}

void CStringTableDlg::ShowTranslationPane() {
    // A project is open over its reference, so the reference decides.
    const bool open = m_document.Reference() != nullptr;
    for (const int item : {ids::kNextUnapproved, ids::kPreviousUnapproved}) EnableMenuItem(item, open ? TRUE : FALSE);
    for (const int item : {ids::kProjectLimits, ids::kProjectLanguages, ids::kImportGlossary, ids::kExportGlossary})
        EnableMenuItem(item, m_document.Project() ? TRUE : FALSE);
    if (Window() && open && !m_translationPane) {
        m_translationPane = new widgets::TranslationPane(m_document, Window());
        m_translationPane->hide();
        if (auto* column = qobject_cast<QBoxLayout*>(Window()->layout())) column->addWidget(m_translationPane);
        connect(m_translationPane, &widgets::TranslationPane::applyRequested, this, &CStringTableDlg::ApplyFromPane);
        connect(m_translationPane, &widgets::TranslationPane::characterRefused, this, [this](const QString& character) {
            MessageBox(widgets::RefusalMessage(character), {}, MB_OK | MB_ICONWARNING);
        });
        TakeFileDrops(*m_translationPane);
        FollowPaneSuggestions();
    }
    if (m_translationPane) {
        m_translationPane->ShowCurrentEntry();
        widgets::SetStripShown(m_translationPane, open);
    }
}

void CStringTableDlg::ApplyFromPane(ReviewState state) {
    const int row = m_document.Current();
    if (row < 0 || !m_translationPane) return;
    const std::optional<std::string> value = m_translationPane->TranslationBytes();
    if (!value) return;  // the box refused the character as it was typed
    // Read before the apply, after which the pane shows the document's texts again.
    const std::string note = m_translationPane->Note();
    const std::string id = m_document.Text(row, murvo::StringTable::kIdColumn);
    std::vector<undo::TextChange> before = undo::TextsOfRow(m_document, row);
    if (*value != m_document.Text(row, murvo::StringTable::kValueColumn) && m_document.SetTexts(row, id, *value))
        m_document.PushTextsChanged("Apply", std::move(before));
    if (!m_document.Project()) {
        // With a reference alone there is no state to take: on to the next untranslated entry.
        OnNextUnapproved();
        m_translationPane->TranslationBox().setFocus();
        return;
    }
    murvo::Status written = m_document.SetReviewState(row, state);
    if (written.ok() && note != m_document.NoteOf(row)) written = m_document.SetNote(row, note);
    if (!written.ok()) {
        MessageBox(written.message, {}, MB_OK | MB_ICONERROR);
        return;
    }
    if (state == ReviewState::kApproved) FeedApprovedEntry(row);
    OnNextUnapproved();
    m_translationPane->TranslationBox().setFocus();
}

void CStringTableDlg::OnNextUnapproved() { GoToUnapproved(true); }

void CStringTableDlg::OnPreviousUnapproved() { GoToUnapproved(false); }

void CStringTableDlg::GoToUnapproved(bool forward) {
    const murvo::exchange::ReferenceTable* reference = m_document.Reference();
    if (!reference) return;
    if (!m_document.Project()) {
        // Without states, an entry of the reference whose Value is empty or still the source's.
        const auto untranslated = [reference](int row) {
            return reference->ReferenceRowOf(row) >= 0 && !reference->IsRowTranslated(row);
        };
        if (!GoToRowWhere(forward, untranslated))
            MessageBox("Every entry of the reference is translated.", {}, MB_OK | MB_ICONINFORMATION);
        return;
    }
    const auto unapproved = [this](int row) {
        const std::optional<ReviewState> state = m_document.ReviewStateOf(row);
        return state && *state != ReviewState::kApproved;
    };
    if (!GoToRowWhere(forward, unapproved)) MessageBox("Every entry is approved.", {}, MB_OK | MB_ICONINFORMATION);
}

void CStringTableDlg::OnProjectLimits() {
    const murvo::project::Project* project = m_document.Project();
    if (!project) return;
    LimitsDialog dialog(Window(), project->Settings().maxGrowth, project->Settings().limits);
    if (dialog.exec() != QDialog::Accepted) return;
    if (murvo::Status saved = m_document.SetProjectLimits(dialog.MaxGrowth(), dialog.Limits()); !saved.ok())
        MessageBox(saved.message, {}, MB_OK | MB_ICONERROR);
}
