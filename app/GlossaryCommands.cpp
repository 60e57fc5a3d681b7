// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlossaryCommands.h"

#include <QDialog>
#include <optional>
#include <string>

#include "LanguagesDialog.h"
#include "LongWork.h"
#include "ProjectGlossary.h"
#include "StringTableDlg.h"

namespace {

// Carries out the commands for the open project's languages and glossary; with no project open,
// each returns at once. Import reads the chosen file into a separate glossary first and then has
// the document merge it, while export writes straight from the project's file. A dismissed dialog
// ends a command silently, and a failed status is shown in an error box.
constexpr const char* kGlossaryFilter =
    "Glossaries (*.tbx *.csv)|*.tbx;*.csv|TBX (*.tbx)|*.tbx|CSV (*.csv)|*.csv|All Files (*.*)|*.*||";
constexpr const char* kGlossaryFolder = "glossary";

// The escaped bytes are a UTF-8 right arrow; the space after them ends the last hex escape. Source
// "en" with an empty target gives "en", the arrow, then "no language".
std::string PairText(const murvo::project::ProjectSettings& settings) {
    return settings.sourceLanguage + " \xE2\x86\x92 " +
           (settings.targetLanguage.empty() ? "no language" : settings.targetLanguage);
}

}  // namespace

// Both members are references, so the window and its document must outlive this object.
GlossaryCommands::GlossaryCommands(CStringTableDlg& window) : m_window(window), m_document(window.Document()) {}

void GlossaryCommands::OnProjectLanguages() {
    const murvo::project::Project* project = m_document.Project();
    if (!project) return;
    LanguagesDialog dialog(m_window.Window(), project->Settings().sourceLanguage, project->Settings().targetLanguage);
    if (dialog.exec() != QDialog::Accepted) return;
    if (murvo::Status saved = m_document.SetProjectLanguages(dialog.Source(), dialog.Target()); !saved.ok())
        m_window.MessageBox(saved.message, {}, MB_OK | MB_ICONERROR);
}

void GlossaryCommands::OnImportGlossary() {
    murvo::project::Project* project = m_document.Project();
    if (!project) return;
    platform::FileDialogRequest request;
    request.save = false;
    request.filter = kGlossaryFilter;
    request.confirmOverwrite = false;
    const std::optional<std::string> in = m_window.Desktop().ChooseFileInLastFolder(request, kGlossaryFolder);
    if (!in) return;
    murvo::memory::Glossary read;
    // A refused source leaves `status` failed: the && below then skips the read, the merge is
    // skipped too, and the error box reports the refusal.
    murvo::Status status = murvo::RefuseSpecialSource(*in);
    // Read beside the window; a cancel leaves the glossary as it was.
    if (status.ok() && m_window.RunShowingProgress([&](WorkProgress&) {
            // Writes to the caller's locals by reference, so they must stay alive until the work
            // has ended. The progress argument is unused, so no total is given.
            status = murvo::project::ReadGlossaryFor(project->File(), *in, read);
        }) != WorkEnd::kFinished)
        return;
    murvo::memory::GlossaryMerge counts;
    if (status.ok()) status = m_document.MergeIntoGlossary(read, counts);
    if (!status.ok()) {
        m_window.MessageBox(status.message, {}, MB_OK | MB_ICONERROR);
        return;
    }
    m_window.MessageBox("Imported " + *in + " into the glossary " + PairText(project->Settings()) + ": " +
                            std::to_string(counts.added) + " terms added, " + std::to_string(counts.updated) +
                            " updated, " + std::to_string(counts.unchanged) + " already held.",
                        {}, MB_OK | MB_ICONINFORMATION);
}

void GlossaryCommands::OnExportGlossary() {
    murvo::project::Project* project = m_document.Project();
    if (!project) return;
    platform::FileDialogRequest request;
    request.save = true;
    request.filter = kGlossaryFilter;
    // stem() drops only the last extension: a project file "app.v2.proj" suggests "app.v2.tbx".
    request.initialName = project->File().Path().stem().string() + ".tbx";
    request.confirmOverwrite = true;
    const std::optional<std::string> out = m_window.Desktop().ChooseFileInLastFolder(request, kGlossaryFolder);
    if (!out) return;
    std::size_t written = 0;
    if (murvo::Status exported = murvo::project::ExportProjectGlossary(project->File(), *out, written);
        !exported.ok()) {
        m_window.MessageBox(exported.message, {}, MB_OK | MB_ICONERROR);
        return;
    }
    m_window.MessageBox("Exported the glossary " + PairText(project->Settings()) + " to " + *out + ": " +
                            std::to_string(written) + " terms.",
                        {}, MB_OK | MB_ICONINFORMATION);
}
