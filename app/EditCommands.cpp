// Advanced Edit and Add.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "Markup.h"
#include "StringTableDlg.h"
#include "resource.h"

using murvo::StringTable;

void CStringTableDlg::OnAdvanced() {
    m_loadingDlg.Create(ids::kLoadingDialog, this);
    m_loadingDlg.ShowWindow(SW_SHOW);
    const std::string value = m_list.GetItemText(m_list.GetSelectionMark(), StringTable::kValueColumn);
    CProgressCtrl& progress = m_loadingDlg.m_progress;
    progress.SetRange32(0, static_cast<std::uint32_t>(value.size()));
    m_advancedDlg.m_strValue.clear();
    // Steps come in runs, so that a long plain text moves the bar without a call per byte.
    m_advancedDlg.m_strValue = murvo::CodesToTags(value, [&progress](std::size_t first, std::size_t last) {
        progress.SetPositions(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last));
    });
    m_loadingDlg.DestroyWindow();
    m_advancedDlg.m_strID = m_list.GetItemText(m_list.GetSelectionMark(), StringTable::kIdColumn);

    if (m_advancedDlg.DoModal() != IDOK) return;

    const std::string converted = murvo::TagsToCodes(m_advancedDlg.m_strValue);
    std::vector<undo::TextChange> before = undo::TextsOfRow(*this, m_list.GetSelectionMark());
    // Without a row at the mark both writes change nothing, and so there is nothing to undo.
    const BOOL written = m_list.SetItemText(m_list.GetSelectionMark(), StringTable::kIdColumn, m_advancedDlg.m_strID);
    m_list.SetItemText(m_list.GetSelectionMark(), StringTable::kValueColumn, converted);
    if (written) PushTextsChanged("Advanced Edit", std::move(before));
}

void CStringTableDlg::OnAdd() {
    m_advancedDlg.m_strID.clear();
    m_advancedDlg.m_strValue.clear();
    if (m_advancedDlg.DoModal() != IDOK) return;

    const undo::CurrentEntry before = CurrentEntryNow();
    const int end = static_cast<int>(m_nCount);
    const int inserted = m_list.InsertItem(end, m_advancedDlg.m_strID);
    m_list.SetItemText(end, StringTable::kValueColumn, m_advancedDlg.m_strValue);
    ++m_nCount;
    UpdateData(FALSE);
    if (inserted != -1) PushStep(new undo::RowAddedStep(*this, inserted, before));
}
