// SPDX-License-Identifier: GPL-3.0-or-later
#include "TableDiff.h"

#include "Parts.h"
#include "RowsById.h"

namespace murvo::exchange {

std::vector<TableChange> DiffTables(TableTexts oldTable, TableTexts newTable) {
    const auto count = static_cast<std::size_t>(newTable.GetItemCount());
    // Each old row is paired with one new row at most, so the parts mark theirs apart.
    std::vector<char> kept(static_cast<std::size_t>(oldTable.GetItemCount()), 0);
    const std::size_t parts = PartsFor(count);
    std::vector<std::vector<TableChange>> partChanges(parts);
    {
        const bool sameIds = SameIdsInOrder(oldTable, newTable);
        const std::vector<int> olds = sameIds ? std::vector<int>() : RowsById(oldTable).MatchRows(newTable);
        // The new rows are compared in parts side by side, each part's changes kept in row order.
        InParts(parts, [&](std::size_t part) {
            std::vector<TableChange>& changes = partChanges[part];
            for (auto row = static_cast<int>(count * part / parts); row < static_cast<int>(count * (part + 1) / parts);
                 ++row) {
                const int old = sameIds ? row : olds[static_cast<std::size_t>(row)];
                if (old < 0) {
                    changes.push_back({ChangeKind::kAdded, -1, row});
                    continue;
                }
                kept[static_cast<std::size_t>(old)] = 1;
                if (oldTable.PeekItemText(old, StringTable::kValueColumn) !=
                    newTable.PeekItemText(row, StringTable::kValueColumn))
                    changes.push_back({ChangeKind::kChanged, old, row});
            }
        });
    }
    std::vector<TableChange> changes;
    for (std::vector<TableChange>& part : partChanges) {
        changes.insert(changes.end(), part.begin(), part.end());
        part = {};
    }
    for (std::size_t row = 0; row < kept.size(); ++row)
        if (kept[row] == 0) changes.push_back({ChangeKind::kRemoved, static_cast<int>(row), -1});
    return changes;
}

}  // namespace murvo::exchange
