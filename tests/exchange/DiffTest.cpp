// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExchangeTestSupport.h"
#include "TableDiff.h"

namespace murvo::exchange {
namespace {

// Runs DiffTables on two small tables and compares the changes, written as kind, ID, old text and
// new text, with exact lists. Lines looks the texts up through the row numbers that each change
// carries, so a wrong row shows as a wrong text. The tests cover entries that move, change, appear
// and vanish, then an ID that repeats.
std::vector<std::string> Lines(const StringTable& oldTable, const StringTable& newTable) {
    std::vector<std::string> lines;
    const auto text = [](const StringTable& table, int row, int column) {
        // A negative row means that the entry does not exist on that side; its text is then left
        // empty.
        return row < 0 ? std::string() : std::string(table.PeekItemText(row, column));
    };
    for (const TableChange& change : DiffTables(oldTable, newTable)) {
        const char* kind = change.kind == ChangeKind::kAdded     ? "added "
                           : change.kind == ChangeKind::kRemoved ? "removed "
                                                                 : "changed ";
        // A removed entry has no row in the new table, so its ID comes from the old one.
        const std::string id = change.newRow >= 0 ? text(newTable, change.newRow, StringTable::kIdColumn)
                                                  : text(oldTable, change.oldRow, StringTable::kIdColumn);
        lines.push_back(kind + id + ": " + text(oldTable, change.oldRow, StringTable::kValueColumn) + " -> " +
                        text(newTable, change.newRow, StringTable::kValueColumn));
    }
    return lines;
}

TEST(DiffTest, ListsAddedRemovedAndChangedEntriesById) {
    const StringTable oldTable = test::TableOf({{"A", "a"}, {"B", "b"}, {"C", "c"}, {"D", "d1"}, {"D", "d2"}});
    const StringTable newTable = test::TableOf({{"C", "c"}, {"A", "a!"}, {"E", "e"}, {"D", "d1"}});
    // C only moved and is not listed. A and E come in the new table's order, then B and the second
    // D in the old table's.
    EXPECT_EQ(Lines(oldTable, newTable), (std::vector<std::string>{
                                             "changed A: a -> a!",
                                             "added E:  -> e",
                                             "removed B: b -> ",
                                             "removed D: d2 -> ",
                                         }));
    EXPECT_EQ(DiffTables(oldTable, oldTable).size(), 0u);
}

TEST(DiffTest, PairsARepeatedIdByOccurrence) {
    const StringTable oldTable = test::TableOf({{"X", "x1"}, {"Y", "y"}, {"X", "x2"}, {"X", "x3"}});
    const StringTable newTable = test::TableOf({{"X", "x1"}, {"X", "new"}, {"Y", "y"}});
    // The second X of each table pair up although they lie in rows 2 and 1; the old third X is
    // left over.
    EXPECT_EQ(Lines(oldTable, newTable), (std::vector<std::string>{"changed X: x2 -> new", "removed X: x3 -> "}));
    // With the tables exchanged, the leftover X counts as added instead of removed.
    EXPECT_EQ(Lines(newTable, oldTable), (std::vector<std::string>{"changed X: new -> x2", "added X:  -> x3"}));
}

}  // namespace
}  // namespace murvo::exchange
