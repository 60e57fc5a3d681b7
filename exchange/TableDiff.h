// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a game update changed: the entries of two versions of a table, paired by ID.
#include <string>
#include <vector>

#include "StringTable.h"

namespace murvo::exchange {

enum class ChangeKind { kAdded, kRemoved, kChanged };

struct TableChange {
    ChangeKind kind = ChangeKind::kChanged;
    std::string id;
    std::string oldValue;
    std::string newValue;
};

// Changed and added entries in the new table's order, then the removed ones in the old
// table's; an entry whose ID moved but whose Value stayed is no change.
std::vector<TableChange> DiffTables(const StringTable& oldTable, const StringTable& newTable);

}  // namespace murvo::exchange
