#pragma once
// The main window: the string table, the menu, the command buttons, the count label and
// the ID and Value boxes. Its handlers are split by concern over several files:
// StringTableDlg.cpp (start-up, editing cycle, ways out), FileCommands.cpp (open, save, the
// work file), EditCommands.cpp (Advanced, Add), DeleteCommands.cpp, SearchCommands.cpp.
#include <QIcon>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <string>

#include "AdvancedEdit.h"
#include "CheckResultsWindow.h"
#include "Dialog.h"
#include "FileHandling.h"
#include "ListCtrl.h"
#include "LoadingDialog.h"
#include "SearchDialog.h"
#include "WorkFile.h"
#include "resource.h"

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

    void OnClickList();
    void ShowSelectedEntry();
    // After a new table came in: no current entry, both boxes empty, Apply and Advanced off.
    void ForgetCurrentEntry();
    void OnChangeID();
    void OnChangeValue();
    void OnApply();
    void OnExit();
    void OnAbout();

    // Files (FileCommands.cpp).
    void InitWorkFileAndList();
    void LoadWorkFile();
    void OnOpenBin();
    void OnOpenTxt();
    void OnSaveTxt();
    void OnSaveBin();
    // Opens a file named on the command line, by its extension, without a dialog.
    void OpenFileAtStart(const std::string& path);
    // Makes the private work folders of the main windows built afterwards under `folder`
    // (empty: the usual places), so tests running side by side keep to their own folders.
    static void SetWorkFolderForTesting(const std::string& folder);

    // Advanced Edit and Add (EditCommands.cpp).
    void OnAdvanced();
    void OnAdd();

    // Delete (DeleteCommands.cpp).
    void OnDelete();

    // Search (SearchCommands.cpp).
    void OnSearch();
    void FindNext();

    // The translators' exchange and check (ExchangeCommands.cpp).
    void OnExport();
    void OnImportTranslations();
    void OnCheckAgainstSource();
    // Makes `row` the current entry: selected, shown, its texts in the boxes.
    void MakeCurrent(int row);
    // Made on the first check, a child of this window, which deletes it.
    QPointer<CheckResultsWindow> m_checkResults;

    // The unsaved-changes guard: true when the table may be replaced or the window closed
    // (nothing changed, the user saved, or chose to discard); false to stay.
    bool ConfirmDiscardChanges();
    void MarkModified() { m_bModified = true; }
    bool IsModified() const { return m_bModified; }

    QIcon m_hIcon;
    CListCtrl m_list;
    std::string m_strExePath;
    std::string m_strExeDir;
    std::string m_strWorkFile;
    std::uint32_t m_nCount = 0;
    murvo::FileHandling m_fileHandling;
    std::string m_strID;
    std::string m_strValue;
    std::int32_t m_nSelected = -1;
    CLoadingDialog m_loadingDlg;
    CSearchDialog m_searchDlg;
    CAdvancedEdit m_advancedDlg;
    bool m_bModified = false;
    // The format of the file the table came from or went to last: the unsaved-changes
    // question saves in it.
    bool m_bGameFormat = false;

private:
    // The folder, private to this window, that holds m_strWorkFile; removed with the window.
    WorkFolder m_workFolder;

    // The work folder and the work file (WorkFile.cpp). A new private folder, and
    // m_strWorkFile in it; the previous folder is removed.
    murvo::Status MakeWorkFolder();
    // When `chosen` (a file to open or to save) is the work file, leaves that file to the user
    // and takes a new work folder, so the file is never deleted or emptied as the work file.
    void GiveUpWorkFileIfChosen(const std::string& chosen);
    // When the work file's folder is gone or can no longer be written, moves to a new work
    // folder and says so; true when the caller should try once more.
    bool MoveWorkFileAfterFailure();
    // Runs `write` on a freshly made work file (exclusive create, mode 0600), once more in a new
    // work folder when the old one was lost.
    murvo::Status WriteWorkFile(const std::function<murvo::Status()>& write);
    murvo::Status WriteWorkFileOnce(const std::function<murvo::Status()>& write);
    void RemoveWorkFile() const;
    // Shared by OnChangeID and OnChangeValue.
    void CompareBoxesWithRow();
    // Loads the work file after a successful open of `shownName`, telling the user of a
    // refusal or of a last line left out.
    bool LoadWorkFileFrom(const std::string& shownName);
    // The table from the work file, or a message and the table as it was.
    bool ReadWorkFileIntoTable(const std::string& shownName, bool& lastLineLeftOut);
    // Saves in the line-pair format to a path the user chooses; true when saved.
    bool SaveTxtThroughDialog();
    bool SaveBinThroughDialog();
    // The two open roads after the file has been chosen, and what they share: `write` fills
    // the work file from `path`, which is then loaded; no work file stays behind.
    void OpenGameFile(const std::string& path);
    void OpenTextFile(const std::string& path);
    void OpenThroughWorkFile(const std::string& path, const std::function<murvo::Status()>& write, bool gameFormat);
    // What both saves share: runs `save` for `target`, reports a failure, and records the save.
    bool SaveTo(const std::string& target, const std::function<murvo::Status()>& save, bool gameFormat);
};
