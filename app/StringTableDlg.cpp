// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: start-up, command dispatch, the editing cycle and the ways out.
#include "StringTableDlg.h"

#include <QAction>
#include <QDialog>
#include <string_view>
#include <utility>

#include "AboutDialog.h"
#include "Icon.h"
#include "Prompts.h"
#include "ReplaceCommands.h"
#include "StringTableModel.h"
#include "Templates.h"
#include "resource.h"

namespace {

// The text of the menu item for `command` among `items`, as the template has it.
std::string_view MenuText(const std::vector<res::MenuItem>& items, int command) {
    for (const res::MenuItem& item : items) {
        if (item.command == command && item.items.empty()) return item.text;
        if (const std::string_view inner = MenuText(item.items, command); !inner.empty()) return inner;
    }
    return {};
}

// The item's text with the step's name before the key: "&Undo Delete 3 Entries\tCtrl+Z".
QString NamingStep(std::string_view itemText, const QString& step) {
    QString text = QString::fromLatin1(itemText.data(), static_cast<qsizetype>(itemText.size()));
    if (step.isEmpty()) return text;
    QString name = step;
    name.replace('&', "&&");
    const qsizetype tab = text.indexOf('\t');
    text.insert(tab < 0 ? text.size() : tab, ' ' + name);
    return text;
}

void ShowStepItem(CDialog& window, int command, bool available, const QString& step) {
    QAction* item = window.MenuItem(command);
    if (!item) return;
    item->setText(NamingStep(MenuText(*res::FindMenu(ids::kMainMenu), command), step));
    item->setEnabled(available);
}

}  // namespace

CStringTableDlg::CStringTableDlg(CDialog* parent) : CDialog(ids::kMainDialog, parent) {
    m_hIcon = platform::LoadIconResource(ids::kMainIcon);
    connect(&m_undoStack, &QUndoStack::cleanChanged, this, [this](bool clean) { SetModified(!clean); });
    for (auto changed : {&QUndoStack::canUndoChanged, &QUndoStack::canRedoChanged})
        connect(&m_undoStack, changed, this, [this] { ShowUndoItems(); });
    for (auto changed : {&QUndoStack::undoTextChanged, &QUndoStack::redoTextChanged})
        connect(&m_undoStack, changed, this, [this] { ShowUndoItems(); });
    connect(m_list.Model(), &StringTableModel::TranslationChanged, this, [this] { ShowTranslationProgress(); });
}

CStringTableDlg::~CStringTableDlg() {
    // The stack empties itself as it goes, after the members its signals reach.
    disconnect(&m_undoStack, nullptr, this, nullptr);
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
    ShowUndoItems();
    ShowReferenceState();
    return TRUE;
}

bool CStringTableDlg::OnCommand(int id) {
    switch (id) {
    case ids::kFileNew: OnFileNew(); return true;
    case ids::kHelp: OnHelp(); return true;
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
    case ids::kSaveAs: OnSaveAs(); return true;
    case ids::kKeyboardShortcuts: OnKeyboardShortcuts(); return true;
    case ids::kFindNextHit: OnFindNextHit(); return true;
    case ids::kFindPreviousHit: OnFindPreviousHit(); return true;
    case ids::kClearRecentFiles: OnClearRecentFiles(); return true;
    case ids::kUndo: OnUndo(); return true;
    case ids::kRedo: OnRedo(); return true;
    case ids::kReplace: OnReplace(*this); return true;
    case ids::kFilter: OnFilter(); return true;
    case ids::kOpenReference: OnOpenReference(); return true;
    case ids::kCloseReference: OnCloseReference(); return true;
    case ids::kNextProblem: OnNextProblem(); return true;
    case ids::kPreviousProblem: OnPreviousProblem(); return true;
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
    ShowCurrentEntry();
}

void CStringTableDlg::ShowCurrentEntry() {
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
    std::vector<undo::TextChange> before = undo::TextsOfRow(*this, m_nSelected);
    m_list.SetItemText(m_nSelected, murvo::StringTable::kIdColumn, m_strID);
    m_list.SetItemText(m_nSelected, murvo::StringTable::kValueColumn, m_strValue);
    if (rowExists) PushTextsChanged("Apply", std::move(before));
}

void CStringTableDlg::OnUndo() { m_undoStack.undo(); }

void CStringTableDlg::OnRedo() { m_undoStack.redo(); }

void CStringTableDlg::PushStep(undo::TableStep* step) { m_undoStack.push(step); }

void CStringTableDlg::PushTextsChanged(const QString& name, undo::TextChanges changes) {
    PushTextsChanged(name, std::move(changes), CurrentEntryNow());
}

void CStringTableDlg::PushTextsChanged(const QString& name, undo::TextChanges changes, undo::CurrentEntry before) {
    PushStep(new undo::TextsChangedStep(*this, name, std::move(changes), before));
}

undo::CurrentEntry CStringTableDlg::CurrentEntryNow() const { return {m_list.GetSelectionMark(), m_nSelected}; }

void CStringTableDlg::TakeCurrentEntry(const undo::CurrentEntry& entry) {
    m_list.SetSelectionMark(entry.selectionMark);
    if (entry.selected == -1) {
        ForgetCurrentEntry();
        return;
    }
    m_nSelected = entry.selected;
    ShowCurrentEntry();
    // The row the boxes hold is the one highlighted, and in sight.
    m_list.SetItemState(m_nSelected);
    m_list.EnsureVisible(m_nSelected);
}

void CStringTableDlg::ShowUndoItems() {
    ShowStepItem(*this, ids::kUndo, m_undoStack.canUndo(), m_undoStack.undoText());
    ShowStepItem(*this, ids::kRedo, m_undoStack.canRedo(), m_undoStack.redoText());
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
