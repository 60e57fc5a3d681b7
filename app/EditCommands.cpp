// SPDX-License-Identifier: GPL-3.0-or-later
// The window's editing handlers: Advanced Edit and Add, deleting checked entries or the marked
// one, and the search window with the timer that takes its command word, and find-next.
#include <QDialog>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Markup.h"
#include "PlacedRows.h"
#include "QualityCommands.h"
#include "Search.h"
#include "StringTableDlg.h"
#include "Suggestions.h"
#include "resource.h"

using murvo::StringTable;
using murvo::exchange::ReferenceTable;

namespace {

// The reference's side of the table row `row` (-1 for a row still to be added), whose source
// is the reference row `referenceRow` (-1 when the reference lacks it).
CAdvancedEdit::ReferenceSide ReferenceSideOf(CStringTableDlg& dlg, int referenceRow, int row) {
    CAdvancedEdit::ReferenceSide side;
    if (referenceRow < 0) return side;
    side.found = true;
    TableDocument& document = dlg.Document();
    side.source = std::string(document.Reference()->ValueOf(referenceRow));
    if (const murvo::exchange::SuggestionIndex* index = document.SuggestionIndex())
        side.suggestions =
            murvo::exchange::SuggestionsFor(*index, *document.Reference(), document.Table(), side.source, row);
    side.memory = dlg.Memory().MemorySuggestionsFor(side.source);
    return side;
}

// The reference row that a new row with ID `id` would pair with: the ID's first occurrence in
// the reference that no row of the table pairs with yet, or -1.
int NextReferenceRowOf(const ReferenceTable& reference, const std::string& id) {
    for (int row = reference.Rows().Find(id, 0); row >= 0; row = reference.Rows().NextOf(row))
        if (reference.TableRowOf(row) < 0) return row;
    return -1;
}

}  // namespace

void CStringTableDlg::OnAdvanced() {
    m_loadingDlg.Create(ids::kLoadingDialog, this);
    m_loadingDlg.ShowWindow(SW_SHOW);
    const int row = m_list.GetSelectionMark();
    const std::string value = m_document.Text(row, StringTable::kValueColumn);
    CProgressCtrl& progress = m_loadingDlg.m_progress;
    progress.SetRange32(0, static_cast<std::uint32_t>(value.size()));
    m_advancedDlg.m_strValue.clear();
    // Steps come in runs, so that a long plain text moves the bar without a call per byte.
    m_advancedDlg.m_strValue = murvo::CodesToTags(value, [&progress](std::size_t first, std::size_t last) {
        progress.SetPositions(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last));
    });
    m_loadingDlg.DestroyWindow();
    m_advancedDlg.m_strID = m_document.Text(row, StringTable::kIdColumn);
    m_advancedDlg.SetStoredAsTyped(false);
    // The reference stays that of the entry, whatever its ID becomes.
    if (m_document.Reference()) {
        m_advancedDlg.SetReference(
            [this, row](const std::string&) {
                return ReferenceSideOf(*this, m_document.Reference()->ReferenceRowOf(row), row);
            },
            false);
    } else {
        m_advancedDlg.SetReference({}, false);
    }
    OfferSpelling(*this, m_advancedDlg);

    if (m_advancedDlg.DoModal() != IDOK) return;

    const std::string converted = murvo::TagsToCodes(m_advancedDlg.m_strValue);
    std::vector<undo::TextChange> before = undo::TextsOfRow(m_document, row);
    // Without a row at the mark the write changes nothing, and so there is nothing to undo. The
    // boxes take the new texts when they show this entry.
    if (m_document.SetTexts(row, m_advancedDlg.m_strID, converted))
        m_document.PushTextsChanged("Advanced Edit", std::move(before));
}

void CStringTableDlg::OnAdd() {
    m_advancedDlg.m_strID.clear();
    m_advancedDlg.m_strValue.clear();
    // Add stores the Value as typed, tags included, so its preview shows them as text.
    m_advancedDlg.SetStoredAsTyped(true);
    // The reference follows the ID typed: the source that the new entry would pair with.
    if (m_document.Reference()) {
        m_advancedDlg.SetReference(
            [this](const std::string& id) {
                return ReferenceSideOf(*this, NextReferenceRowOf(*m_document.Reference(), id), -1);
            },
            true);
    } else {
        m_advancedDlg.SetReference({}, false);
    }
    OfferSpelling(*this, m_advancedDlg);
    if (m_advancedDlg.DoModal() != IDOK) return;

    const CurrentEntry before = m_document.CurrentEntryNow();
    const int end = static_cast<int>(m_document.Count());
    const int inserted = m_document.InsertItem(end, m_advancedDlg.m_strID);
    m_document.SetItemText(end, StringTable::kValueColumn, m_advancedDlg.m_strValue);
    UpdateData(FALSE);
    if (inserted != -1) m_document.PushStep(new undo::RowAddedStep(m_document, inserted, before));
}

namespace {

constexpr const char* kWarningCaption = "Warning";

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

void CStringTableDlg::OnDelete() {
    const CurrentEntry before = m_document.CurrentEntryNow();
    const std::uint32_t count = m_document.Count();
    const std::size_t checked = m_list.CountCheckedItems(count);
    // The rows removed, kept with their positions for undo.
    murvo::PlacedRows taken;
    std::size_t removed = 0;
    if (checked > 1) {
        if (ConfirmDeletion(*this, QuestionForSeveral(checked))) {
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

    m_list.SetSelectionMark(0);
    ShowSelectedEntry();
    if (removed > 0) m_document.PushStep(new undo::RowsRemovedStep(m_document, std::move(taken), before));
}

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
