// Advanced Edit and Add.
#include "StringTableDlg.h"

void CStringTableDlg::OnAdvanced() {}

void CStringTableDlg::OnAdd() {}
