// The search window, the timer that takes its command word, and find-next.
#include <QDialog>
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "Search.h"
#include "StringTableDlg.h"
#include "resource.h"

using murvo::StringTable;

namespace {

constexpr UINT kSearchTimerMs = 10;

// The first row whose `column` text contains `search`, walking from `from` by `step` (+1 or
// -1) while inside the first `count` rows; -1 when there is none. The texts are read in
// place: a scan over a large table copies nothing.
std::int64_t FindRow(const StringTable& table, int column, std::string_view search, std::int64_t from,
                     std::int64_t step, std::int64_t count) {
    for (std::int64_t row = from; row >= 0 && row < count; row += step) {
        if (murvo::ContainsNoCase(search, table.PeekItemText(static_cast<int>(row), column))) return row;
    }
    return -1;
}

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
    if (m_nSelected == -1) m_nSelected = 0;
    const int column = m_searchDlg.m_nTarget == 1 ? StringTable::kValueColumn : StringTable::kIdColumn;
    const std::int64_t count = m_nCount;
    const bool down = m_searchDlg.m_nDirection == 0;
    // Up from past the end starts at the last entry; the current entry is never examined.
    const std::int64_t from = down ? std::int64_t{m_nSelected} + 1 : std::min<std::int64_t>(m_nSelected - 1, count - 1);
    const std::int64_t hit = FindRow(m_list.Table(), column, m_searchDlg.m_strFind, from, down ? 1 : -1, count);

    if (hit < 0) {
        MessageBox("End of list reached", {}, MB_OK);
        return;
    }
    const int row = static_cast<int>(hit);
    m_list.SetFocus();
    m_list.SetItemState(row);
    m_list.EnsureVisible(row);
    m_nSelected = row;
}
