// SPDX-License-Identifier: GPL-3.0-or-later
// File > New: an empty table, loaded through the work file as every table is.
#include "FileMessages.h"
#include "StringTableDlg.h"

void CStringTableDlg::OnFileNew() {
    if (!ConfirmDiscardChanges()) return;
    const murvo::Status written = WriteWorkFile(
        [this] { return m_fileHandling.WriteWorkFile([](std::ostream&) { return murvo::Status::Ok(); }); });
    if (!written.ok()) {
        RemoveWorkFile();
        MessageBox("Cannot start a new table.\n\n" + written.message, {}, MB_OK | MB_ICONERROR);
        return;
    }
    if (!LoadWorkFileFrom("Untitled")) return;
    // A new table is a game table until it is saved otherwise.
    TakeAsCurrentFile({}, true);
    m_document.SetUntitled();
}
