// The filter bar: the list narrowed to the entries whose ID or Value holds a text.
#include <QDialog>

#include "StringTableDlg.h"

void CStringTableDlg::OnFilter() {
    if (Window() == nullptr) return;
    if (!m_filterBar) m_filterBar = new platform::FilterBar(m_list, *this);
    m_filterBar->Open();
}
