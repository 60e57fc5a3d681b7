// SPDX-License-Identifier: GPL-3.0-or-later
// Find and Replace: the window that finds and replaces in the main window's table.
#include "ReplaceCommands.h"

#include <QDialog>

#include "ReplaceDialog.h"
#include "StringTableDlg.h"

namespace {

// The hooks through which the window shows its hits and records its changes, as a click and
// an edit of the main window do; the boxes follow the document's changes by themselves.
ReplaceDialogHooks MainWindowHooks(CStringTableDlg& window) {
    TableDocument& document = window.Document();
    ReplaceDialogHooks hooks;
    // The list is not focused, so that the keys stay with the Replace window.
    hooks.makeRowCurrent = [&window](int row) { window.MakeCurrent(row, false); };
    hooks.tableChanged = [&document](ReplaceKind kind, murvo::TextChanges changes) {
        const QString name = kind == ReplaceKind::kReplace ? "Replace" : "Replace All";
        document.DraftEditedEntries(changes);
        document.PushTextsChanged(name, std::move(changes));
        // The current entry stays selected in the list, which a batch of changes has reset.
        if (document.Current() != -1) document.TakeCurrentEntry(document.CurrentEntryNow());
    };
    hooks.tableChangedWithoutUndo = [&document] { document.MarkModified(); };
    return hooks;
}

}  // namespace

void OnReplace(CStringTableDlg& window) {
    QDialog* mainWindow = window.Window();
    if (mainWindow == nullptr) return;
    auto* dialog = mainWindow->findChild<CReplaceDialog*>(QString(), Qt::FindDirectChildrenOnly);
    if (dialog == nullptr) {
        dialog = new CReplaceDialog(window.Document(), MainWindowHooks(window), mainWindow);
        // A file dropped on the window opens, as on the main window, rather than its name going into a box.
        window.Desktop().TakeFileDrops(*dialog);
    }
    if (!dialog->isVisible()) dialog->StartAtRow(window.Document().Current());
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}
