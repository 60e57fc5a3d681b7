// SPDX-License-Identifier: GPL-3.0-or-later
#include "UndoCommands.h"

#include <utility>

using murvo::StringTable;

namespace undo {

// Turns changes that commands have already made into steps that can be undone and redone. The base
// class fixes the order: undo runs Revert, approves the drafted rows again and takes back the
// entry from before, while redo runs Replay and takes the entry from after. Text steps swap their
// kept texts with the table's in both directions; row steps insert and delete.
std::vector<TextChange> TextsOfRow(const TableDocument& document, int row) {
    return {{row, StringTable::kIdColumn, document.Text(row, StringTable::kIdColumn)},
            {row, StringTable::kValueColumn, document.Text(row, StringTable::kValueColumn)}};
}

// The entry after the command is read from the document here, so a command must settle it before
// building its step.
TableStep::TableStep(TableDocument& document, const QString& text, CurrentEntry before)
    : QUndoCommand(text), document_(document), before_(before), after_(document.CurrentEntryNow()) {}

void TableStep::undo() {
    Revert();
    // An approval keeps the texts its row holds at that moment, so Revert must have put the old
    // ones back first.
    document_.ApproveAgain(drafted_);
    document_.TakeCurrentEntry(before_);
}

void TableStep::redo() {
    // QUndoStack::push calls redo at once; replaying then would make the change twice.
    if (!pushed_) {
        pushed_ = true;
        return;
    }
    Replay();
    document_.TakeCurrentEntry(after_);
}

TextsChangedStep::TextsChangedStep(TableDocument& document, const QString& text, TextChanges changes,
                                   CurrentEntry before)
    : TableStep(document, text, before), changes_(std::move(changes)) {}

void TextsChangedStep::Swap() { document_.SwapTexts(changes_); }

ReviewedStep::ReviewedStep(TableDocument& document, const QString& text, TextChanges changes, int row, Review before,
                           Review after, CurrentEntry current)
    : TableStep(document, text, current),
      changes_(std::move(changes)),
      row_(row),
      before_(std::move(before)),
      after_(std::move(after)) {}

void ReviewedStep::Swap() {
    // Empty when only the state or note changed, so there is nothing to swap.
    if (!changes_.empty()) document_.SwapTexts(changes_);
}

void ReviewedStep::Revert() {
    Swap();
    document_.RestoreReview(row_, before_.state, before_.note);
}

void ReviewedStep::Replay() {
    Swap();
    document_.RestoreReview(row_, after_.state, after_.note);
}

QString ReviewStepName(murvo::exchange::ReviewState state) {
    switch (state) {
    case murvo::exchange::ReviewState::kApproved: return QStringLiteral("Approve");
    case murvo::exchange::ReviewState::kDraft: return QStringLiteral("Apply as Draft");
    case murvo::exchange::ReviewState::kNeedsReview: return QStringLiteral("Mark for Review");
    case murvo::exchange::ReviewState::kUntranslated: break;
    }
    return QStringLiteral("Mark as Untranslated");
}

// The base is initialised before rows_, so the count is read before the rows are moved away.
RowsRemovedStep::RowsRemovedStep(TableDocument& document, murvo::PlacedRows rows, CurrentEntry before)
    : TableStep(document, DeleteStepName(rows.Count()), before), rows_(std::move(rows)) {}

void RowsRemovedStep::Revert() { document_.InsertRows(rows_); }

void RowsRemovedStep::Replay() { document_.DeleteRows(rows_.Positions()); }

RowAddedStep::RowAddedStep(TableDocument& document, int row, CurrentEntry before)
    : TableStep(document, QStringLiteral("Add Entry"), before), row_(row) {}

void RowAddedStep::Revert() {
    // Copied before the delete, at each undo, so that redo can insert the row as it last was.
    taken_ = murvo::CopyRow(document_.Table(), row_);
    document_.DeleteRows(taken_.Positions());
}

void RowAddedStep::Replay() { document_.InsertRows(taken_); }

QString DeleteStepName(std::size_t rows) {
    return rows == 1 ? QStringLiteral("Delete Entry") : QStringLiteral("Delete %1 Entries").arg(rows);
}

}  // namespace undo
