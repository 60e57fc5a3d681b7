// Deleting checked entries, or the marked one.
#include "StringTableDlg.h"

void CStringTableDlg::OnDelete() {}
