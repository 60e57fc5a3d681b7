#pragma once
// The main window: the string table, the menu, the command buttons, the count label and
// the ID and Value boxes. Its handlers are split by concern over several files:
// StringTableDlg.cpp (start-up, editing cycle, ways out), FileCommands.cpp (open, save, the
// work file), EditCommands.cpp (Advanced, Add), DeleteCommands.cpp, SearchCommands.cpp.
#include <QIcon>
#include <cstdint>
#include <string>

#include "AdvancedEdit.h"
#include "Dialog.h"
#include "FileHandling.h"
#include "ListCtrl.h"
#include "LoadingDialog.h"
#include "SearchDialog.h"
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
    // The work file beside the executable in `exeDir` when that folder is writable, else in
    // the user's application data folder.
    static std::string ChooseWorkFile(const std::string& exeDir);
    // The work file in the user's own data folder, which is made when missing.
    static std::string FallbackWorkFile();
    // Puts the work file of every main window built afterwards into `folder` (empty: the
    // usual place), so tests running side by side do not share one.
    static void SetWorkFolderForTesting(const std::string& folder);

    // Advanced Edit and Add (EditCommands.cpp).
    void OnAdvanced();
    void OnAdd();

    // Delete (DeleteCommands.cpp).
    void OnDelete();

    // Search (SearchCommands.cpp).
    void OnSearch();
    void FindNext();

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
    // When the work file's folder can no longer be written, moves the work file to the
    // user's data folder and says so; true when the caller should try once more.
    bool MoveWorkFileAfterFailure();
    // Shared by OnChangeID and OnChangeValue.
    void CompareBoxesWithRow();
    // Loads the work file after a successful open of `shownName`, telling the user of a
    // refusal or of a last line left out.
    bool LoadWorkFileFrom(const std::string& shownName);
    // Saves in the line-pair format to a path the user chooses; true when saved.
    bool SaveTxtThroughDialog();
    bool SaveBinThroughDialog();
    // The two open roads after the file has been chosen.
    void OpenGameFile(const std::string& path);
    void OpenTextFile(const std::string& path);
};
