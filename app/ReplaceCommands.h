// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Find and Replace for the main window: the handler of "&Edit" > "R&eplace...".
class CStringTableDlg;

// Opens the main window's Find and Replace window, or brings the open one to the front; its
// Find Next starts at the current entry. The window is a child of the main window's and goes
// with it.
void OnReplace(CStringTableDlg& window);
