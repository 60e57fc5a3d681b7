// SPDX-License-Identifier: GPL-3.0-or-later
#include "TableDiff.h"

#include "RowsById.h"

namespace murvo::exchange {

std::vector<TableChange> DiffTables(const StringTable& oldTable, const StringTable& newTable) {
    std::vector<TableChange> changes;
    const std::vector<int> olds = PairRows(newTable, RowsById(newTable), RowsById(oldTable));
    std::vector<bool> kept(static_cast<std::size_t>(oldTable.GetItemCount()), false);
    for (int row = 0; row < newTable.GetItemCount(); ++row) {
        const std::string_view id = newTable.PeekItemText(row, StringTable::kIdColumn);
        const std::string_view value = newTable.PeekItemText(row, StringTable::kValueColumn);
        const int old = olds[static_cast<std::size_t>(row)];
        if (old < 0) {
            changes.push_back({ChangeKind::kAdded, std::string(id), {}, std::string(value)});
            continue;
        }
        kept[static_cast<std::size_t>(old)] = true;
        const std::string_view oldValue = oldTable.PeekItemText(old, StringTable::kValueColumn);
        if (oldValue != value)
            changes.push_back({ChangeKind::kChanged, std::string(id), std::string(oldValue), std::string(value)});
    }
    for (std::size_t row = 0; row < kept.size(); ++row) {
        if (kept[row]) continue;
        const int oldRow = static_cast<int>(row);
        changes.push_back({ChangeKind::kRemoved,
                           std::string(oldTable.PeekItemText(oldRow, StringTable::kIdColumn)),
                           std::string(oldTable.PeekItemText(oldRow, StringTable::kValueColumn)),
                           {}});
    }
    return changes;
}

}  // namespace murvo::exchange
