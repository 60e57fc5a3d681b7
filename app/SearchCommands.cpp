// The search window and find-next.
#include "StringTableDlg.h"

void CStringTableDlg::OnSearch() {}

void CStringTableDlg::OnTimer(UINT_PTR) {}

void CStringTableDlg::FindNext() {}
