// The main window: start-up, command dispatch, the editing cycle and the ways out.
#include "StringTableDlg.h"

#include <QDialog>

#include "AboutDialog.h"
#include "Icon.h"
#include "Prompts.h"
#include "resource.h"

CStringTableDlg::CStringTableDlg(CDialog* parent) : CDialog(ids::kMainDialog, parent) {
    m_hIcon = platform::LoadIconResource(ids::kMainIcon);
}

CStringTableDlg::~CStringTableDlg() {
    // The window goes while the members its controls are bound to still exist.
    DestroyWindow();
}

void CStringTableDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, ids::kList, m_list);
    DDX_Text(pDX, ids::kCountLabel, m_nCount);
    DDX_Text(pDX, ids::kIdBox, m_strID);
    DDX_Text(pDX, ids::kValueBox, m_strValue);
}

BOOL CStringTableDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The platform gives the application no window menu, so there is no About item to add to it.
    Window()->setWindowIcon(m_hIcon);
    SetUpCodePage();
    InitWorkFileAndList();
    SetUpDesktopWindow();
    return TRUE;
}

bool CStringTableDlg::OnCommand(int id) {
    switch (id) {
    case ids::kFileNew:
    case ids::kHelp: return true;  // menu items without an action
    case ids::kOpenBin: OnOpenBin(); return true;
    case ids::kOpenTxt: OnOpenTxt(); return true;
    case ids::kSaveTxt: OnSaveTxt(); return true;
    case ids::kSaveBin: OnSaveBin(); return true;
    case ids::kExit: OnExit(); return true;
    case ids::kAbout: OnAbout(); return true;
    case ids::kSearch: OnSearch(); return true;
    case ids::kDelete: OnDelete(); return true;
    case ids::kAdd: OnAdd(); return true;
    case ids::kAdvanced: OnAdvanced(); return true;
    case ids::kApply: OnApply(); return true;
    case ids::kExport: OnExport(); return true;
    case ids::kImportTranslations: OnImportTranslations(); return true;
    case ids::kCheckAgainstSource: OnCheckAgainstSource(); return true;
    case ids::kSaveCurrent: OnSaveCurrent(); return true;
    case ids::kKeyboardShortcuts: OnKeyboardShortcuts(); return true;
    case ids::kFindNextHit: OnFindNextHit(); return true;
    case ids::kFindPreviousHit: OnFindPreviousHit(); return true;
    case ids::kClearRecentFiles: OnClearRecentFiles(); return true;
    default:
        if (id >= ids::kRecentFileFirst && id < ids::kRecentFileFirst + ids::kRecentFileCount) {
            OnRecentFile(id - ids::kRecentFileFirst);
            return true;
        }
        if (id >= ids::kCodePageFirst && id < ids::kCodePageFirst + ids::kCodePageCount) {
            OnCodePage(id - ids::kCodePageFirst);
            return true;
        }
        return CDialog::OnCommand(id);
    }
}

void CStringTableDlg::OnEditChange(int id) {
    if (id == ids::kIdBox) OnChangeID();
    else if (id == ids::kValueBox) OnChangeValue();
}

void CStringTableDlg::OnListClick(int id) {
    if (id == ids::kList) OnClickList();
}

void CStringTableDlg::OnClickList() { ShowSelectedEntry(); }

void CStringTableDlg::ShowSelectedEntry() {
    m_nSelected = m_list.GetSelectionMark();
    if (m_nSelected == -1) return;
    EnableControl(ids::kApply, FALSE);
    EnableControl(ids::kAdvanced, TRUE);
    m_strID = m_list.GetItemText(m_nSelected, murvo::StringTable::kIdColumn);
    m_strValue = m_list.GetItemText(m_nSelected, murvo::StringTable::kValueColumn);
    UpdateData(FALSE);
}

void CStringTableDlg::ForgetCurrentEntry() {
    // The boxes and the index belonged to the table before; Apply must not write them into
    // whatever row now has that index.
    m_nSelected = -1;
    m_strID.clear();
    m_strValue.clear();
    EnableControl(ids::kApply, FALSE);
    EnableControl(ids::kAdvanced, FALSE);
    UpdateData(FALSE);
}

void CStringTableDlg::OnChangeID() { CompareBoxesWithRow(); }

void CStringTableDlg::OnChangeValue() { CompareBoxesWithRow(); }

void CStringTableDlg::CompareBoxesWithRow() {
    // A box holding a character the code page cannot hold differs from every row.
    const bool read = UpdateData(TRUE);
    const bool same = read && m_strID == m_list.GetItemText(m_nSelected, murvo::StringTable::kIdColumn) &&
                      m_strValue == m_list.GetItemText(m_nSelected, murvo::StringTable::kValueColumn);
    EnableControl(ids::kApply, same ? FALSE : TRUE);
}

void CStringTableDlg::OnApply() {
    if (!UpdateData(TRUE)) return;
    const bool rowExists = m_nSelected >= 0 && m_nSelected < m_list.GetItemCount();
    m_list.SetItemText(m_nSelected, murvo::StringTable::kIdColumn, m_strID);
    m_list.SetItemText(m_nSelected, murvo::StringTable::kValueColumn, m_strValue);
    if (rowExists) MarkModified();
}

void CStringTableDlg::OnExit() { OnOK(); }

void CStringTableDlg::OnAbout() {
    CAboutDialog about;
    about.DoModal();
}

void CStringTableDlg::OnOK() {
    if (!ConfirmDiscardChanges()) return;
    CDialog::OnOK();
}

void CStringTableDlg::OnCancel() {
    if (!ConfirmDiscardChanges()) return;
    CDialog::OnCancel();
}

void CStringTableDlg::OnClose() { OnCancel(); }

bool CStringTableDlg::ConfirmDiscardChanges() {
    if (!m_bModified) return true;
    const int answer =
        MessageBox("The string table has changes that have not been saved.\n\nSave them before going on?", {},
                   MB_YESNOCANCEL | MB_ICONWARNING);
    if (answer == IDYES) return m_bGameFormat ? SaveBinThroughDialog() : SaveTxtThroughDialog();
    return answer == IDNO;
}
