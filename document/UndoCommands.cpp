// SPDX-License-Identifier: GPL-3.0-or-later
#include "UndoCommands.h"

#include <utility>

using murvo::StringTable;

namespace undo {

std::vector<TextChange> TextsOfRow(const TableDocument& document, int row) {
    return {{row, StringTable::kIdColumn, document.Text(row, StringTable::kIdColumn)},
            {row, StringTable::kValueColumn, document.Text(row, StringTable::kValueColumn)}};
}

TableStep::TableStep(TableDocument& document, const QString& text, CurrentEntry before)
    : QUndoCommand(text), document_(document), before_(before), after_(document.CurrentEntryNow()) {}

void TableStep::undo() {
    Revert();
    document_.TakeCurrentEntry(before_);
}

void TableStep::redo() {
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

RowsRemovedStep::RowsRemovedStep(TableDocument& document, murvo::PlacedRows rows, CurrentEntry before)
    : TableStep(document, DeleteStepName(rows.Count()), before), rows_(std::move(rows)) {}

void RowsRemovedStep::Revert() { document_.InsertRows(rows_); }

void RowsRemovedStep::Replay() { document_.DeleteRows(rows_.Positions()); }

RowAddedStep::RowAddedStep(TableDocument& document, int row, CurrentEntry before)
    : TableStep(document, QStringLiteral("Add Entry"), before), row_(row) {}

void RowAddedStep::Revert() {
    taken_ = murvo::CopyRow(document_.Table(), row_);
    document_.DeleteRows(taken_.Positions());
}

void RowAddedStep::Replay() { document_.InsertRows(taken_); }

QString DeleteStepName(std::size_t rows) {
    return rows == 1 ? QStringLiteral("Delete Entry") : QStringLiteral("Delete %1 Entries").arg(rows);
}

}  // namespace undo
