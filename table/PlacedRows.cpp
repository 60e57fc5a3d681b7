// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlacedRows.h"

#include <algorithm>

#include "StringTable.h"

namespace murvo {

// Packs rows into parallel arrays and one shared text buffer, and copies rows out of a StringTable
// in that form. Adding a row pushes two end offsets, ID then Value, and a text begins where the
// one before it ends: a first row with ID "ab" and Value "xyz" gives ends 2 and 5. The copying
// functions only read the table.
void PlacedRows::Add(int position, std::string_view id, std::string_view value, bool checked) {
    positions_.push_back(position);
    texts_.append(id);
    ends_.push_back(texts_.size());
    texts_.append(value);
    ends_.push_back(texts_.size());
    checked_.push_back(checked);
}

void PlacedRows::Reserve(std::size_t rows, std::size_t textBytes) {
    positions_.reserve(rows);
    ends_.reserve(2 * rows);
    checked_.reserve(rows);
    texts_.reserve(textBytes);
}

std::size_t PlacedRows::MemoryBytes() const {
    // Counts capacity rather than size, since spare room is held too; the flags are reckoned as
    // one bit each.
    return positions_.capacity() * sizeof(int) + ends_.capacity() * sizeof(std::size_t) + texts_.capacity() +
           checked_.capacity() / 8;
}

PlacedRows CopyCheckedRows(const StringTable& table, std::size_t limit) {
    // Cut to the item count before the cast, so that a huge limit means the whole table and still
    // fits an int.
    const int scanned = static_cast<int>(std::min(limit, static_cast<std::size_t>(table.GetItemCount())));
    // Measured first, so that the copies are made without moving the buffer.
    std::size_t rows = 0;
    std::size_t bytes = 0;
    for (int row = 0; row < scanned; ++row) {
        if (table.GetCheck(row) != 1) continue;
        ++rows;
        bytes += table.PeekItemText(row, StringTable::kIdColumn).size() +
                 table.PeekItemText(row, StringTable::kValueColumn).size();
    }
    PlacedRows copies;
    copies.Reserve(rows, bytes);
    for (int row = 0; row < scanned; ++row) {
        // The same test as in the measuring pass, or the reserved sizes would not fit.
        if (table.GetCheck(row) != 1) continue;
        copies.Add(row, table.PeekItemText(row, StringTable::kIdColumn),
                   table.PeekItemText(row, StringTable::kValueColumn), true);
    }
    return copies;
}

PlacedRows CopyRow(const StringTable& table, int row) {
    PlacedRows copy;
    if (row < 0 || row >= table.GetItemCount()) return copy;
    copy.Add(row, table.PeekItemText(row, StringTable::kIdColumn), table.PeekItemText(row, StringTable::kValueColumn),
             table.GetCheck(row) == 1);
    return copy;
}

}  // namespace murvo
