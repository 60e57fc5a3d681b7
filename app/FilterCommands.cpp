// SPDX-License-Identifier: GPL-3.0-or-later
// The filter bar: the list narrowed to the entries whose ID or Value holds a text.
#include <QDialog>
#include <algorithm>
#include <vector>

#include "StringTableDlg.h"

void CStringTableDlg::OnFilter() {
    if (Window() == nullptr) return;
    if (!m_filterBar) {
        m_filterBar = new widgets::FilterBar(m_list, *Window(), [this](const std::string& message, bool error) {
            if (Window()) MessageBox(message, {}, MB_OK | (error ? MB_ICONERROR : MB_ICONWARNING));
        });
        m_filterBar->SetStateBoxesShown(m_document.Reference() != nullptr);
        m_filterBar->SetReviewBoxShown(m_document.Project() != nullptr);
        // Made after the window, so its box takes file drops from here.
        TakeFileDrops(*m_filterBar);
    }
    m_filterBar->Open();
}

void CStringTableDlg::ShowRowThroughFilter(int row) {
    const std::vector<int>* shown = m_list.FilteredRows();
    if (shown == nullptr || std::binary_search(shown->begin(), shown->end(), row)) return;
    // A row the filter hides cannot be selected in the list, so the filter goes.
    if (m_filterBar) m_filterBar->Dismiss();
}
