// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: start-up, command dispatch, the editing cycle and the ways out.
#include "StringTableDlg.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <algorithm>
#include <string_view>
#include <utility>

#include "AboutDialog.h"
#include "Icon.h"
#include "Prompts.h"
#include "QualityCommands.h"
#include "ReplaceCommands.h"
#include "StringTableModel.h"
#include "Templates.h"
#include "TranslationMemory.h"
#include "TranslationPane.h"
#include "resource.h"

namespace {

// The text of the menu item for `command` among `items`, as the template has it.
std::string_view MenuText(const std::vector<res::MenuItem>& items, int command) {
    // Goes depth first through the submenus. An item that opens a submenu is never taken as the
    // match itself, and an empty result from a submenu means "not found there", so the walk goes
    // on to the next item.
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
    // A menu reads a single ampersand as the mark of a shortcut letter, so one in the step's name
    // is doubled to be shown as itself.
    name.replace('&', "&&");
    // The tab parts the label from its key. In "&Undo\tCtrl+Z" it is at 5, so the step "Apply"
    // gives "&Undo Apply\tCtrl+Z"; without a tab the name goes at the end.
    const qsizetype tab = text.indexOf('\t');
    text.insert(tab < 0 ? text.size() : tab, ' ' + name);
    return text;
}

void ShowStepItem(CDialog& window, int command, bool available, const QString& step) {
    QAction* item = window.MenuItem(command);
    if (!item) return;
    // The label is built from the template's text each time, not from the item's present one, or
    // the names of earlier steps would pile up in it.
    item->setText(NamingStep(MenuText(*res::FindMenu(ids::kMainMenu), command), step));
    item->setEnabled(available);
}

}  // namespace

CStringTableDlg::CStringTableDlg(CDialog* parent) : CDialog(ids::kMainDialog, parent), m_list(m_document) {
    m_hIcon = platform::LoadIconResource(ids::kMainIcon);
    QUndoStack* steps = &m_document.UndoStack();
    for (auto changed : {&QUndoStack::canUndoChanged, &QUndoStack::canRedoChanged})
        connect(steps, changed, this, [this] { ShowUndoItems(); });
    for (auto changed : {&QUndoStack::undoTextChanged, &QUndoStack::redoTextChanged})
        connect(steps, changed, this, [this] { ShowUndoItems(); });
    connect(&m_document, &TableDocument::currentChanged, this, &CStringTableDlg::FollowCurrentChange);
    connect(&m_document, &TableDocument::entryChanged, this, &CStringTableDlg::FollowEntryChange);
    connect(&m_document, &TableDocument::entryRevealed, this, &CStringTableDlg::RevealEntry);
    connect(&m_document, &TableDocument::modifiedChanged, this, [this](bool modified) {
        if (Window()) Window()->setWindowModified(modified);
    });
    connect(&m_document, &TableDocument::fileChanged, this, [this] { ShowCurrentFile(); });
    connect(&m_document, &TableDocument::referenceChanged, this, [this] { UpdateTitle(); });
    m_document.Work().TellMovesThrough([this](const std::string& message) {
        // A message never shows under the Loading window of an open.
        m_loadingDlg.DestroyWindow();
        MessageBox(message, {}, MB_OK | MB_ICONINFORMATION);
    });
}

CStringTableDlg::~CStringTableDlg() {
    // Nothing the document says reaches a window that is going.
    disconnect(&m_document, nullptr, this, nullptr);
    disconnect(&m_document.UndoStack(), nullptr, this, nullptr);
    for (QObject* feature : std::initializer_list<QObject*>{&m_filter, &m_disk, &m_references, &m_memory, &m_projects})
        disconnect(&m_document, nullptr, feature, nullptr);
    // The window goes while the members its controls are bound to still exist.
    DestroyWindow();
}

void CStringTableDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, ids::kList, m_list);
    // The label shows the document's count; nothing is read back from it.
    std::uint32_t count = m_document.Count();
    DDX_Text(pDX, ids::kCountLabel, count);
    DDX_Text(pDX, ids::kIdBox, m_strID);
    DDX_Text(pDX, ids::kValueBox, m_strValue);
}

BOOL CStringTableDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The platform gives the application no window menu, so there is no About item to add to it.
    Window()->setWindowIcon(m_hIcon);
    m_codePages.SetUpCodePage();
    m_theme.SetUpTheme();
    TakeSavedPreferences(*this);
    InitWorkFileAndList();
    m_desktop.SetUpDesktopWindow();
    ShowCurrentFile();
    ShowUndoItems();
    m_references.ShowReferenceState();
    m_projects.ShowTranslationPane();
    return TRUE;
}

bool CStringTableDlg::OnCommand(int id) {
    // What is typed in the translation pane goes with the table when it is written.
    for (const int writes : {ids::kSaveCurrent, ids::kSaveAs, ids::kSaveTxt, ids::kSaveBin, ids::kExport})
        if (id == writes) m_projects.KeepPaneEdits();
    switch (id) {
    case ids::kFileNew: OnFileNew(); return true;
    case ids::kHelp: m_help.OnHelp(); return true;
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
    case ids::kExport: m_exchange.OnExport(); return true;
    case ids::kImportTranslations: m_exchange.OnImportTranslations(); return true;
    case ids::kImportMemory: m_memory.OnImportMemory(); return true;
    case ids::kExportMemory: m_memory.OnExportMemory(); return true;
    case ids::kCheckAgainstSource: m_exchange.OnCheckAgainstSource(); return true;
    case ids::kMakePseudoTranslation: OnMakePseudoTranslation(*this); return true;
    case ids::kPreferences: OnPreferences(*this); return true;
    case ids::kSaveCurrent: OnSaveCurrent(); return true;
    case ids::kSaveAs: OnSaveAs(); return true;
    case ids::kDarkTheme: m_theme.OnDarkTheme(); return true;
    case ids::kKeyboardShortcuts: m_desktop.OnKeyboardShortcuts(); return true;
    case ids::kFindNextHit: m_desktop.OnFindNextHit(); return true;
    case ids::kFindPreviousHit: m_desktop.OnFindPreviousHit(); return true;
    case ids::kClearRecentFiles: m_desktop.OnClearRecentFiles(); return true;
    case ids::kUndo: OnUndo(); return true;
    case ids::kRedo: OnRedo(); return true;
    case ids::kReplace: OnReplace(*this); return true;
    case ids::kFilter: m_filter.OnFilter(); return true;
    case ids::kOpenReference: m_references.OnOpenReference(); return true;
    case ids::kCloseReference: m_references.OnCloseReference(); return true;
    case ids::kNextProblem: m_references.OnNextProblem(); return true;
    case ids::kPreviousProblem: m_references.OnPreviousProblem(); return true;
    case ids::kNewProject: m_projects.OnNewProject(); return true;
    case ids::kOpenProject: m_projects.OnOpenProject(); return true;
    case ids::kNextUnapproved: m_projects.OnNextUnapproved(); return true;
    case ids::kPreviousUnapproved: m_projects.OnPreviousUnapproved(); return true;
    case ids::kProjectLimits: m_projects.OnProjectLimits(); return true;
    case ids::kProjectLanguages: m_glossary.OnProjectLanguages(); return true;
    case ids::kImportGlossary: m_glossary.OnImportGlossary(); return true;
    case ids::kExportGlossary: m_glossary.OnExportGlossary(); return true;
    default:
        if (id >= ids::kRecentFileFirst && id < ids::kRecentFileFirst + ids::kRecentFileCount) {
            m_desktop.OnRecentFile(id - ids::kRecentFileFirst);
            return true;
        }
        if (id >= ids::kCodePageFirst && id < ids::kCodePageFirst + ids::kCodePageCount) {
            m_codePages.OnCodePage(id - ids::kCodePageFirst);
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

void CStringTableDlg::ShowSelectedEntry() { m_document.SetCurrent(m_list.GetSelectionMark()); }

void CStringTableDlg::FollowCurrentChange(int row) {
    if (row == -1) ForgetCurrentEntry();
    else ShowCurrentEntry();
}

void CStringTableDlg::FollowEntryChange() {
    const int row = m_document.Current();
    if (m_strID == m_document.Text(row, murvo::StringTable::kIdColumn) &&
        m_strValue == m_document.Text(row, murvo::StringTable::kValueColumn))
        return;
    ShowCurrentEntry();
}

void CStringTableDlg::RevealEntry(int row) {
    m_list.SetItemState(row);
    m_list.EnsureVisible(row);
}

void CStringTableDlg::ShowCurrentEntry() {
    EnableControl(ids::kApply, FALSE);
    EnableControl(ids::kAdvanced, TRUE);
    m_strID = m_document.Text(m_document.Current(), murvo::StringTable::kIdColumn);
    m_strValue = m_document.Text(m_document.Current(), murvo::StringTable::kValueColumn);
    UpdateData(FALSE);
}

void CStringTableDlg::ForgetCurrentEntry() {
    // The boxes and the index belonged to the table before; Apply must not write them into
    // whatever row now has that index.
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
    const int row = m_document.Current();
    const bool same = read && m_strID == m_document.Text(row, murvo::StringTable::kIdColumn) &&
                      m_strValue == m_document.Text(row, murvo::StringTable::kValueColumn);
    EnableControl(ids::kApply, same ? FALSE : TRUE);
}

void CStringTableDlg::OnApply() {
    if (!UpdateData(TRUE)) return;
    const int row = m_document.Current();
    std::vector<undo::TextChange> before = undo::TextsOfRow(m_document, row);
    if (m_document.SetTexts(row, m_strID, m_strValue)) m_document.PushTextsChanged("Apply", std::move(before));
}

void CStringTableDlg::OnUndo() { m_document.UndoStack().undo(); }

void CStringTableDlg::OnRedo() { m_document.UndoStack().redo(); }

void CStringTableDlg::MakeCurrent(int row, bool focusList) {
    if (row < 0 || row >= m_list.GetItemCount()) return;
    m_filter.ShowRowThroughFilter(row);
    if (focusList) m_list.SetFocus();
    m_document.MakeCurrent(row);
}

bool CStringTableDlg::GoToRowWhere(bool forward, const std::function<bool(int)>& wanted) {
    // The rows the list shows, in order: the filter's, or every row.
    const std::vector<int>* filtered = m_list.FilteredRows();
    const int count = filtered ? static_cast<int>(filtered->size()) : m_list.GetItemCount();
    const auto rowAt = [filtered](int position) {
        return filtered ? (*filtered)[static_cast<std::size_t>(position)] : position;
    };
    // Where the walk starts: the current entry's place, or just before the first row (after the
    // last, going back); a current entry the filter hides stands between its shown neighbours.
    int position = forward ? -1 : count;
    if (const int current = m_document.Current(); current >= 0) {
        position = current;
        if (filtered) {
            const auto at = std::lower_bound(filtered->begin(), filtered->end(), current);
            position = static_cast<int>(at - filtered->begin());
            if (forward && (at == filtered->end() || *at != current)) --position;
        }
    }
    // A walk from the translation pane leaves the focus there, for the next entry's translation.
    const QWidget* pane = m_projects.Pane();
    const bool fromPane = pane != nullptr && pane->isAncestorOf(QApplication::focusWidget());
    for (int step = 1; step <= count; ++step) {
        const int next = ((position + (forward ? step : -step)) % count + count) % count;
        if (wanted(rowAt(next))) {
            MakeCurrent(rowAt(next), !fromPane);
            return true;
        }
    }
    return false;
}

void CStringTableDlg::ShowUndoItems() {
    const QUndoStack& steps = m_document.UndoStack();
    ShowStepItem(*this, ids::kUndo, steps.canUndo(), steps.undoText());
    ShowStepItem(*this, ids::kRedo, steps.canRedo(), steps.redoText());
}

// Leaves by way of OnOK so that the question about unsaved changes is asked here as well.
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

// Closing the window counts as Cancel, which asks the question once and keeps the window open if
// the user decides to stay.
void CStringTableDlg::OnClose() { OnCancel(); }

void CStringTableDlg::OnDestroy() {
    // The place kept is the window's without the filter bar, which the next start does not show.
    m_filter.Dismiss();
    m_references.HideProgressLine();
    m_desktop.KeepWindowPlace();
}

void CStringTableDlg::EndWithoutAsking() { CDialog::OnCancel(); }

bool CStringTableDlg::ConfirmDiscardChanges() {
    // What is typed in the translation pane counts as a change to ask about.
    m_projects.KeepPaneEdits();
    if (!m_document.IsModified()) return true;
    const int answer =
        MessageBox("The string table has changes that have not been saved.\n\nSave them before going on?", {},
                   MB_YESNOCANCEL | MB_ICONWARNING);
    if (answer == IDYES) return m_document.IsGameFormat() ? SaveBinThroughDialog() : SaveTxtThroughDialog();
    return answer == IDNO;
}
