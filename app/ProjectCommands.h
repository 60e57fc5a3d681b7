// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The translation project for the main window: a project file over a source table (opened as
// the reference) and a translation table (opened as the table), the translation pane under the
// list, and the walk through the entries that are not approved. Built by the window, which
// routes File > New Project (which asks for the languages too), Open Project and Length
// Limits, Ctrl+J and Ctrl+Shift+J here;
// follows the document's reference and project.
#include <QObject>
#include <QPointer>
#include <optional>
#include <string>

#include "Catalog.h"
#include "TranslationPane.h"

class CStringTableDlg;
class MemoryCommands;
class ReferenceCommands;
class TableDocument;

class ProjectCommands : public QObject {
public:
    ProjectCommands(CStringTableDlg& window, ReferenceCommands& references, MemoryCommands& memory);

    // File > New Project: a source table, a translation table and the project file chosen, then
    // opened as Open Project opens one.
    void OnNewProject();
    void OnOpenProject();
    // Opens the project at `path`: its translation table as the table, its source table as the
    // reference, and the translation pane under the list. A failure says why.
    void OpenProject(const std::string& path);
    // The same once the unsaved-changes question is answered: from a recent file or the
    // command line.
    void OpenConfirmedProject(const std::string& path);
    // File > Length Limits...: the project's growth and length limits, taken at once.
    void OnProjectLimits();
    // Ctrl+J and Ctrl+Shift+J: the next or previous row the list shows that is not approved
    // (with a reference alone: that is not translated).
    void OnNextUnapproved();
    void OnPreviousUnapproved();
    // Shows the translation pane and its items while a reference (or a project over it) is open.
    void ShowTranslationPane();
    // What is typed in the pane and not applied goes into the table: before it is written or left.
    void KeepPaneEdits();
    // Made when a reference or a project is first opened, a child of the window, which deletes it.
    widgets::TranslationPane* Pane() const { return m_pane; }

private:
    // Shows the project's state items as the document's project is open or not.
    void ShowProjectState();
    // Ctrl+Enter and Ctrl+Shift+Enter in the pane: its texts applied to the current entry,
    // `state` taken, and on to the next entry that is not approved (with a reference alone, the
    // texts applied and on to the next entry that is not translated).
    void ApplyFromPane(murvo::exchange::ReviewState state);
    // The pane's texts and note applied to `row` with `state` (a state chosen in the pane stays
    // there); without one, as typed and left: an untranslated entry given a translation becomes a
    // draft. False when nothing could be applied, which was told.
    bool ApplyPaneTexts(int row, std::optional<murvo::exchange::ReviewState> state);
    void GoToUnapproved(bool forward);

    CStringTableDlg& m_window;
    TableDocument& m_document;
    ReferenceCommands& m_references;
    MemoryCommands& m_memory;
    QPointer<widgets::TranslationPane> m_pane;
};
