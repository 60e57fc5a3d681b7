// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: the string table, the menu, the command buttons, the count label and
// the ID and Value boxes, over the document that holds the table and everything about it: the
// handlers ask the document for each change, and the controls follow the document's signals.
// Its own handlers are in StringTableDlg.cpp (start-up, command dispatch, the editing cycle,
// ways out), FileCommands.cpp (open, save, File > New, the current file and the title) and
// EditCommands.cpp (Advanced, Add, Delete, Search). Every feature beyond them is a class of its
// own that the window builds and routes its menu items to, and that follows the document's
// signals itself: ReferenceCommands, MemoryCommands, ProjectCommands, GlossaryCommands
// (the project's languages and glossary), ExchangeCommands,
// FilterCommands, CodePageCommands, ThemeCommands, HelpCommands, DesktopCommands (recent files,
// drops, session ends, recovery), DiskCommands (the file on disk), and beside them LongWork
// (work on a thread with the Loading window). The work file is the document's.
#include <QIcon>
#include <QUndoStack>
#include <cstdint>
#include <functional>
#include <string>

#include "AdvancedEdit.h"
#include "CodePageCommands.h"
#include "DesktopCommands.h"
#include "Dialog.h"
#include "DiskCommands.h"
#include "ExchangeCommands.h"
#include "FilterCommands.h"
#include "GlossaryCommands.h"
#include "HelpCommands.h"
#include "ListCtrl.h"
#include "LoadingDialog.h"
#include "LongWork.h"
#include "MemoryCommands.h"
#include "ProjectCommands.h"
#include "Prompts.h"
#include "ReferenceCommands.h"
#include "ReferenceTable.h"
#include "Search.h"
#include "SearchDialog.h"
#include "TableDocument.h"
#include "ThemeCommands.h"
#include "UndoCommands.h"
#include "WorkFile.h"
#include "resource.h"

namespace murvo {
struct LinePairLayout;
}

class CStringTableDlg : public CDialog {
    Q_OBJECT
public:
    explicit CStringTableDlg(CDialog* parent = nullptr);
    ~CStringTableDlg() override;

    // Start-up and the editing cycle (StringTableDlg.cpp).
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    bool OnCommand(int id) override;
    void OnEditChange(int id) override;
    void OnListClick(int id) override;
    void OnTimer(UINT_PTR id) override;
    void OnOK() override;
    void OnCancel() override;
    void OnClose() override;
    void OnDestroy() override;

    void OnClickList();
    void ShowSelectedEntry();
    // After a new table came in: no current entry, both boxes empty, Apply and Advanced off.
    void ForgetCurrentEntry();
    void OnChangeID();
    void OnChangeValue();
    void OnApply();
    void OnExit();
    void OnAbout();

    // File > New (FileCommands.cpp): after the unsaved-changes question, an empty table
    // named "Untitled", which Save to Current File saves through the game file's save dialog.
    void OnFileNew();

    // Undo and redo (StringTableDlg.cpp): the document's undo stack.
    void OnUndo();
    void OnRedo();

    // The table and everything about it; the window's controls follow it.
    TableDocument& Document() { return m_document; }
    const TableDocument& Document() const { return m_document; }

    // Files (FileCommands.cpp).
    void InitWorkFileAndList();
    void LoadWorkFile();
    void OnOpenBin();
    void OnOpenTxt();
    void OnSaveTxt();
    void OnSaveBin();
    // Opens a file by its extension, without a dialog: one named on the command line, a recent
    // file, a dropped file.
    void OpenFileAtStart(const std::string& path);

    // Advanced Edit and Add (EditCommands.cpp).
    void OnAdvanced();
    void OnAdd();

    // Delete (EditCommands.cpp).
    void OnDelete();

    // Search (EditCommands.cpp).
    void OnSearch();
    void FindNext();
    // The next hit of the last search text in `direction`, without the search window.
    void FindNext(murvo::SearchDirection direction);

    // The current file (FileCommands.cpp). After a load of `path` or a save to it: the file
    // Save to Current File writes, in its format.
    void TakeAsCurrentFile(const std::string& path, bool gameFormat);
    void OnSaveCurrent();
    // File > Save As (Ctrl+Shift+S): the save dialog of the current file's format.
    void OnSaveAs();

    // Makes `row` the current entry as a click does: shown through the filter, selected, in
    // sight, its texts in the boxes; the list takes the focus when `focusList`.
    void MakeCurrent(int row, bool focusList = true);

    // The features beyond the window's own handlers, each a class of its own that the window
    // builds and routes its menu items to.
    ReferenceCommands& References() { return m_references; }
    MemoryCommands& Memory() { return m_memory; }
    ProjectCommands& Projects() { return m_projects; }
    GlossaryCommands& Glossary() { return m_glossary; }
    FilterCommands& Filter() { return m_filter; }
    CodePageCommands& CodePages() { return m_codePages; }
    HelpCommands& Help() { return m_help; }
    ExchangeCommands& Exchange() { return m_exchange; }
    DesktopCommands& Desktop() { return m_desktop; }

    // What the feature classes ask of the window.
    // Makes current the next (or previous) row the list shows for which `wanted` holds,
    // wrapping; false when none does.
    bool GoToRowWhere(bool forward, const std::function<bool(int)>& wanted);
    // Ends the window without the unsaved-changes question.
    void EndWithoutAsking();
    // The two open roads after the file has been chosen.
    void OpenGameFile(const std::string& path);
    void OpenTextFile(const std::string& path);

    // Runs `work` on a thread of its own while the Loading window shows its progress and offers
    // Cancel (LongWork).
    WorkEnd RunShowingProgress(const std::function<void(WorkProgress&)>& work) { return m_longWork.Run(work); }
    LongWork& LongWorks() { return m_longWork; }
    // The work file an open or a save passes through (WorkFile).
    EditorWorkFile& Work() { return m_document.Work(); }

    // The unsaved-changes guard: true when the table may be replaced or the window closed
    // (nothing changed, the user saved, or chose to discard); false to stay.
    bool ConfirmDiscardChanges();

private:
    // Declared first: the controls bound to it go before it does.
    TableDocument m_document;

public:
    QIcon m_hIcon;
    CListCtrl m_list;
    // What the ID and Value boxes hold: the current entry's texts, or the user's edit of them.
    std::string m_strID;
    std::string m_strValue;
    CLoadingDialog m_loadingDlg;
    CSearchDialog m_searchDlg;
    CAdvancedEdit m_advancedDlg;

private:
    // After the controls: they are built over the document and the list.
    LongWork m_longWork{*this, m_loadingDlg};
    FilterCommands m_filter{*this};
    CodePageCommands m_codePages{*this};
    ThemeCommands m_theme{*this};
    HelpCommands m_help{*this};
    ExchangeCommands m_exchange{*this};
    DesktopCommands m_desktop{*this};
    DiskCommands m_disk{*this};
    ReferenceCommands m_references{*this};
    MemoryCommands m_memory{*this};
    ProjectCommands m_projects{*this, m_references, m_memory};
    GlossaryCommands m_glossary{*this};

    // The boxes, Apply and Advanced after another entry (or none) became current.
    void FollowCurrentChange(int row);
    // The current entry's texts changed by a command: the boxes take them unless they hold
    // them already, so that Apply never writes old texts back.
    void FollowEntryChange();
    // The list selects the row a command made current and brings it into sight.
    void RevealEntry(int row);

    // The current entry's texts into the boxes, Apply off and Advanced on.
    void ShowCurrentEntry();
    // The Undo and Redo items name the steps they would take, and are off when there is none.
    void ShowUndoItems();
    // Shared by OnChangeID and OnChangeValue.
    void CompareBoxesWithRow();
    // Loads the work file after a successful open of `shownName`, telling the user of a
    // refusal, of a last line left out, or of the bytes after a game file's Value block.
    // `layout`, when given, is where the conversion that wrote the work file put its lines.
    bool LoadWorkFileFrom(const std::string& shownName, const murvo::LinePairLayout* layout = nullptr,
                          std::uint64_t bytesAfterValueBlock = 0);
    // The table from the work file, or a message and the table as it was.
    bool ReadWorkFileIntoTable(const std::string& shownName, bool& lastLineLeftOut,
                               const murvo::LinePairLayout* layout = nullptr);
    // Saves in the line-pair format to a path the user chooses; true when saved.
    bool SaveTxtThroughDialog();
    bool SaveBinThroughDialog();
    bool SaveTxtTo(const std::string& target);
    bool SaveBinTo(const std::string& target);
    // The caption, with the current file's name and the unsaved-changes mark.
    void UpdateTitle();
    // The title and the Save to Current File item after the document's file changed.
    void ShowCurrentFile();
    // What the two open roads share: `write` fills the work file from `path`, which is then
    // loaded; no work file stays behind.
    void OpenThroughWorkFile(const std::string& path, const std::function<murvo::Status()>& write, bool gameFormat,
                             const murvo::LinePairLayout* layout = nullptr);
    // What both saves share: runs `save` for `target`, reports a failure, and records the save.
    bool SaveTo(const std::string& target, const std::function<murvo::Status()>& save, bool gameFormat);
};
