// SPDX-License-Identifier: GPL-3.0-or-later
#include "TableDiff.h"

#include "RowsById.h"

namespace murvo::exchange {

std::vector<TableChange> DiffTables(TableTexts oldTable, TableTexts newTable) {
    std::vector<TableChange> changes;
    std::vector<bool> kept(static_cast<std::size_t>(oldTable.GetItemCount()), false);
    {
        const bool sameIds = SameIdsInOrder(oldTable, newTable);
        const std::vector<int> olds = sameIds ? std::vector<int>() : RowsById(oldTable).MatchRows(newTable);
        for (int row = 0; row < newTable.GetItemCount(); ++row) {
            const int old = sameIds ? row : olds[static_cast<std::size_t>(row)];
            if (old < 0) {
                changes.push_back({ChangeKind::kAdded, -1, row});
                continue;
            }
            kept[static_cast<std::size_t>(old)] = true;
            if (oldTable.PeekItemText(old, StringTable::kValueColumn) !=
                newTable.PeekItemText(row, StringTable::kValueColumn))
                changes.push_back({ChangeKind::kChanged, old, row});
        }
    }
    for (std::size_t row = 0; row < kept.size(); ++row)
        if (!kept[row]) changes.push_back({ChangeKind::kRemoved, static_cast<int>(row), -1});
    return changes;
}

}  // namespace murvo::exchange
