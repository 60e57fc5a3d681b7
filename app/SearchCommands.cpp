// SPDX-License-Identifier: GPL-3.0-or-later
// The search window, the timer that takes its command word, and find-next.
#include <QDialog>
#include <cstdint>
#include <vector>

#include "Search.h"
#include "StringTableDlg.h"
#include "resource.h"

using murvo::StringTable;

namespace {

constexpr UINT kSearchTimerMs = 10;

}  // namespace

void CStringTableDlg::OnSearch() {
    m_searchDlg.m_strCommand.clear();
    // Hidden by Esc: opened anew, so it shows the last Find Next as a new window would.
    if (m_searchDlg.Window() != nullptr && !m_searchDlg.Window()->isVisible()) m_searchDlg.DestroyWindow();
    // At most one search window: an open one is only shown again, which brings it to the front.
    if (m_searchDlg.Window() == nullptr) m_searchDlg.Create(ids::kSearchDialog, this);
    m_searchDlg.ShowWindow(SW_SHOWNORMAL);
    SetTimer(ids::kSearchTimer, kSearchTimerMs);
}

void CStringTableDlg::OnTimer(UINT_PTR id) {
    if (m_searchDlg.m_strCommand == "search") {
        // Emptied first: ticks that come while "End of list reached" is open do nothing.
        m_searchDlg.m_strCommand.clear();
        FindNext();
    } else if (m_searchDlg.m_strCommand == "cancel") {
        m_searchDlg.DestroyWindow();
        m_searchDlg.m_strCommand.clear();
    }
    CDialog::OnTimer(id);
}

void CStringTableDlg::FindNext() {
    FindNext(m_searchDlg.m_nDirection == 0 ? murvo::SearchDirection::kDown : murvo::SearchDirection::kUp);
}

void CStringTableDlg::FindNext(murvo::SearchDirection direction) {
    // With no current entry the walk starts as from entry 0, which it never examines. Entry 0
    // becomes current only by a hit, since until then the boxes show none of its texts.
    const std::int64_t current = m_document.Current() == -1 ? 0 : m_document.Current();
    const std::int64_t count = m_document.Count();
    const int column = m_searchDlg.m_nTarget == 1 ? StringTable::kValueColumn : StringTable::kIdColumn;
    // A filter narrows the search to the entries it shows.
    const std::vector<int>* shown = m_list.FilteredRows();
    const murvo::StringTable& table = m_document.Table();
    const std::int64_t hit =
        shown ? murvo::FindRowAmong(table, *shown, column, m_searchDlg.m_strFind, current, direction, count)
              : murvo::FindRow(table, column, m_searchDlg.m_strFind, current, direction, count);

    if (hit < 0) {
        MessageBox("End of list reached", {}, MB_OK);
        return;
    }
    // The hit is taken as a click takes a row, so that Apply writes the texts the boxes show.
    MakeCurrent(static_cast<int>(hit));
}
