// SPDX-License-Identifier: GPL-3.0-or-later
#include "UndoCommands.h"

#include <utility>

#include "StringTableDlg.h"

using murvo::StringTable;

namespace undo {

namespace {

// Rows put back into the table, and counted again.
void PutBack(CStringTableDlg& window, const murvo::PlacedRows& rows) {
    // The count moves only when the table accepted the rows, so that a refused insert leaves both
    // as they were.
    if (window.m_list.Table().InsertRows(rows)) window.m_nCount += static_cast<std::uint32_t>(rows.Count());
}

// Rows taken out of the table at their positions, and no longer counted.
void TakeOut(CStringTableDlg& window, const murvo::PlacedRows& rows) {
    if (window.m_list.Table().DeleteRows(rows.Positions())) window.m_nCount -= static_cast<std::uint32_t>(rows.Count());
}

// Above this many changes the view hears one reset instead of one call per text.
constexpr std::size_t kChangesTellingEachText = 64;

}  // namespace

std::vector<TextChange> TextsOfRow(const CStringTableDlg& window, int row) {
    return {{row, StringTable::kIdColumn, window.m_list.GetItemText(row, StringTable::kIdColumn)},
            {row, StringTable::kValueColumn, window.m_list.GetItemText(row, StringTable::kValueColumn)}};
}

// `after_` is read from the window here, so a step is built once its change is done and the
// current entry has moved; `before` has to be noted ahead of the change.
TableStep::TableStep(CStringTableDlg& window, const QString& text, CurrentEntry before)
    : QUndoCommand(text), window_(window), before_(before), after_(window.CurrentEntryNow()) {}

void TableStep::undo() {
    // The table goes back first, because `before_` belongs to the rows as they stood before the
    // change.
    Revert();
    window_.TakeCurrentEntry(before_);
}

void TableStep::redo() {
    // QUndoStack::push calls redo at once, while the change is already in the table: that first
    // call only sets the flag, and later ones replay.
    if (!pushed_) {
        pushed_ = true;
        return;
    }
    Replay();
    window_.TakeCurrentEntry(after_);
}

TextsChangedStep::TextsChangedStep(CStringTableDlg& window, const QString& text, TextChanges changes,
                                   CurrentEntry before)
    : TableStep(window, text, before), changes_(std::move(changes)) {}

void TextsChangedStep::Swap() {
    // 64 changes are still told one by one; 65 go out as one batch.
    const bool batch = changes_.size() > kChangesTellingEachText;
    if (batch) window_.m_list.BeginBatch();
    changes_.SwapWith(window_.m_list.Table());
    if (batch) window_.m_list.EndBatch();
}

// The base is initialised before `rows_`, so the name counts the rows before they are moved away.
RowsRemovedStep::RowsRemovedStep(CStringTableDlg& window, murvo::PlacedRows rows, CurrentEntry before)
    : TableStep(window, DeleteStepName(rows.Count()), before), rows_(std::move(rows)) {}

void RowsRemovedStep::Revert() { PutBack(window_, rows_); }

void RowsRemovedStep::Replay() { TakeOut(window_, rows_); }

RowAddedStep::RowAddedStep(CStringTableDlg& window, int row, CurrentEntry before)
    : TableStep(window, QStringLiteral("Add Entry"), before), row_(row) {}

void RowAddedStep::Revert() {
    // Copied before the row goes: the copy gives TakeOut its position and Replay the texts to put
    // back.
    taken_ = murvo::CopyRow(window_.m_list.Table(), row_);
    TakeOut(window_, taken_);
}

void RowAddedStep::Replay() { PutBack(window_, taken_); }

QString DeleteStepName(std::size_t rows) {
    return rows == 1 ? QStringLiteral("Delete Entry") : QStringLiteral("Delete %1 Entries").arg(rows);
}

}  // namespace undo
