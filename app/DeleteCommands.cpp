// SPDX-License-Identifier: GPL-3.0-or-later
// Deleting checked entries, or the marked one.
#include <cstddef>
#include <string>
#include <utility>

#include "PlacedRows.h"

#include "StringTableDlg.h"

using murvo::StringTable;

namespace {

constexpr const char* kWarningCaption = "Warning";

// Any answer other than OK counts as a refusal.
bool ConfirmDeletion(CDialog& window, const std::string& question) {
    return window.MessageBox(question, kWarningCaption, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

std::string QuestionForSeveral(std::size_t count) {
    return "Are you sure you want to delete all of these " + std::to_string(count) + " items?";
}

std::string QuestionForOne(const CListCtrl& list, int row) {
    return "Are you sure you want to delete the item with:\nID:\t" + list.GetItemText(row, StringTable::kIdColumn) +
           "\nValue:\t" + list.GetItemText(row, StringTable::kValueColumn);
}

// The first checked row among the first `count`, or -1.
int FirstCheckedRow(const CListCtrl& list, std::uint32_t count) {
    for (std::uint32_t row = 0; row < count; ++row) {
        if (list.GetCheck(static_cast<int>(row)) == 1) return static_cast<int>(row);
    }
    return -1;
}

}  // namespace

// Asks, copies the rows, deletes them, shows an entry again and last records the undo step. The
// step needs both the copied rows and the entry that was current at the start, so each is taken
// while the table is still whole.
void CStringTableDlg::OnDelete() {
    const CurrentEntry before = m_document.CurrentEntryNow();
    const std::uint32_t count = m_document.Count();
    const std::size_t checked = m_list.CountCheckedItems(count);
    // The rows removed, kept with their positions for undo.
    murvo::PlacedRows taken;
    std::size_t removed = 0;
    // With rows 2 and 5 checked the question gives only the number, 2; with row 5 alone checked it
    // shows that row's ID and Value.
    if (checked > 1) {
        if (ConfirmDeletion(*this, QuestionForSeveral(checked))) {
            // The copy has to come before the deletion, which takes these rows out of the table.
            // Both calls get the same count, so they look at the same range of rows.
            taken = murvo::CopyCheckedRows(m_document.Table(), count);
            removed = m_document.DeleteCheckedItems(count);
        }
    } else {
        // One checked row decides; with none, the selection mark does.
        const int row = checked == 1 ? FirstCheckedRow(m_list, count) : m_list.GetSelectionMark();
        if (row != -1 && ConfirmDeletion(*this, QuestionForOne(m_list, row))) {
            taken = murvo::CopyRow(m_document.Table(), row);
            if (m_document.DeleteItem(row)) removed = 1;
        }
    }

    // This runs after a refusal as well, so the mark goes to row 0 whatever was answered.
    m_list.SetSelectionMark(0);
    ShowSelectedEntry();
    // After a refusal or a failed deletion removed is still 0, and no step that would undo nothing
    // is pushed.
    if (removed > 0) m_document.PushStep(new undo::RowsRemovedStep(m_document, std::move(taken), before));
}
