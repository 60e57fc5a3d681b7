// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// View > Code Page for the main window: the code page the table's bytes show through and typed
// characters are read back through, remembered between runs. Changing it changes no byte of
// the table. Built by the window, which routes the items here.
#include "CodePage.h"

class CStringTableDlg;

class CodePageCommands {
public:
    explicit CodePageCommands(CStringTableDlg& window) : m_window(window) {}

    // At start: the items, and the code page remembered from the last run (windows-1252 when
    // none or an unknown one is).
    void SetUpCodePage();
    // Item `index` of View > Code Page: the table's bytes show through that code page from now
    // on, in the list and every box; no byte changes.
    void OnCodePage(int index);
    // Shows the texts through `codePage`, its item checked; the list and the boxes show again.
    void ShowThroughCodePage(const murvo::exchange::CodePage& codePage);

private:
    CStringTableDlg& m_window;
};
