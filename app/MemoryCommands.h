// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's translation memory for the main window: File > Translation Memory's TMX import and
// export, the memory's (and Apertium's) suggestions for Advanced Edit and the translation pane,
// and the entries approved in the pane fed into it. Built by the window, which routes the menu
// items here; opens the memory the first time it is needed.
#include <QObject>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "AdvancedEdit.h"
#include "TranslationPane.h"

namespace murvo::memory {
class TranslationMemory;
struct MemoryQuery;
}  // namespace murvo::memory

class CStringTableDlg;
class TableDocument;

class MemoryCommands : public QObject {
public:
    explicit MemoryCommands(CStringTableDlg& window);
    ~MemoryCommands() override;

    void OnImportMemory();
    void OnExportMemory();
    // The user's memory, opened the first time it is needed (at the path of the settings, else
    // in the data folder); null, after telling why, when it cannot be opened.
    murvo::memory::TranslationMemory* UserMemory();
    std::vector<CAdvancedEdit::MemorySuggestion> MemorySuggestionsFor(const std::string& source);
    // The pane's suggestions from the memory follow the current entry; Ctrl+1..9 or a double
    // click take one into the pane's translation box.
    void FollowPaneSuggestions(widgets::TranslationPane& pane);
    // An entry approved in the pane goes into the memory, with its project and ID.
    void FeedApprovedEntry(int row);

private:
    // Where Apertium is installed with a pair for the memory's languages, its translation of the
    // query's source as one more suggestion.
    void AddMachineTranslation(const murvo::memory::MemoryQuery& query,
                               std::vector<CAdvancedEdit::MemorySuggestion>& suggestions);
    void ShowPaneSuggestions();
    void TakePaneSuggestion(int index);

    CStringTableDlg& m_window;
    TableDocument& m_document;
    std::unique_ptr<murvo::memory::TranslationMemory> m_memory;
    QPointer<widgets::TranslationPane> m_pane;
};
