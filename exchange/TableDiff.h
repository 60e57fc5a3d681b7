// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a game update changed: the entries of two versions of a table, paired by ID.
#include <vector>

#include "StringTable.h"
#include "TableTexts.h"

namespace murvo::exchange {

enum class ChangeKind { kAdded, kRemoved, kChanged };

// One changed entry, by its rows in the two tables (-1 in the table that lacks it), so that a
// million changes hold no copy of their texts.
struct TableChange {
    ChangeKind kind = ChangeKind::kChanged;
    int oldRow = -1;
    int newRow = -1;
};

// Changed and added entries in the new table's order, then the removed ones in the old
// table's; entries pair up by ID and occurrence, and an entry whose ID moved but whose Value
// stayed is no change. In time linear in the rows, however often an ID repeats; tables of the
// same IDs in the same order are paired row by row, without an index of either.
std::vector<TableChange> DiffTables(TableTexts oldTable, TableTexts newTable);

}  // namespace murvo::exchange
