// SPDX-License-Identifier: GPL-3.0-or-later
// Find and Replace: the window that finds and replaces in the main window's table.
#include "ReplaceCommands.h"

#include <QDialog>

#include "ReplaceDialog.h"
#include "StringTableDlg.h"

namespace {

// The hooks through which the window shows its hits and tells of its changes, as a click and
// an edit of the main window do.
ReplaceDialogHooks MainWindowHooks(CStringTableDlg& window) {
    ReplaceDialogHooks hooks;
    // The list is not focused, so that the keys stay with the Replace window.
    hooks.makeRowCurrent = [&window](int row) {
        window.ShowRowThroughFilter(row);
        window.m_list.SetItemState(row);
        window.m_list.EnsureVisible(row);
        window.m_list.SetSelectionMark(row);
        window.ShowSelectedEntry();
    };
    // The boxes show the current entry's new texts, so that Apply cannot write the old ones back.
    hooks.tableChanged = [&window](ReplaceKind kind, murvo::TextChanges changes) {
        const QString name = kind == ReplaceKind::kReplace ? "Replace" : "Replace All";
        window.PushTextsChanged(name, std::move(changes));
        if (window.m_nSelected == -1) return;
        window.m_list.SetItemState(window.m_nSelected);
        window.ShowSelectedEntry();
    };
    hooks.tableChangedWithoutUndo = [&window] {
        window.MarkModified();
        if (window.m_nSelected != -1) window.ShowSelectedEntry();
    };
    return hooks;
}

}  // namespace

void OnReplace(CStringTableDlg& window) {
    QDialog* mainWindow = window.Window();
    if (mainWindow == nullptr) return;
    auto* dialog = mainWindow->findChild<CReplaceDialog*>(QString(), Qt::FindDirectChildrenOnly);
    if (dialog == nullptr) {
        dialog = new CReplaceDialog(window.m_list.Table(), MainWindowHooks(window), mainWindow);
        // A file dropped on the window opens, as on the main window, rather than its name going into a box.
        window.TakeFileDrops(*dialog);
    }
    if (!dialog->isVisible()) dialog->StartAtRow(window.m_nSelected);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}
