// SPDX-License-Identifier: GPL-3.0-or-later
// Advanced Edit and Add.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Markup.h"
#include "QualityCommands.h"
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
