// SPDX-License-Identifier: GPL-3.0-or-later
// File > New: an empty table, loaded through the work file as every table is.
#include "FileMessages.h"
#include "StringTableDlg.h"

void CStringTableDlg::OnFileNew() {
    if (!ConfirmDiscardChanges()) return;
    const murvo::Status written = m_workFile.Write(
        [this] { return m_workFile.Handling().WriteWorkFile([](std::ostream&) { return murvo::Status::Ok(); }); });
    if (!written.ok()) {
        m_workFile.Remove();
        MessageBox("Cannot start a new table.\n\n" + written.message, {}, MB_OK | MB_ICONERROR);
        return;
    }
    if (!LoadWorkFileFrom("Untitled")) return;
    // A new table is a game table until it is saved otherwise.
    TakeAsCurrentFile({}, true);
    m_document.SetUntitled();
}
