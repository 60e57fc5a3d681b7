// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextChanges.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StringTable.h"

namespace {

using murvo::StringTable;
using murvo::TextChange;
using murvo::TextChanges;

// Checks a list of earlier cell texts that trades places with a table's current ones, so that one
// SwapWith undoes a run of edits and the next redoes it. Change records a cell's old text before
// setting the new one, and Texts takes a snapshot of every cell to compare. The tests cover
// repeated swaps, memory use, and joining, copying and converting lists.
constexpr int kId = StringTable::kIdColumn;
constexpr int kValue = StringTable::kValueColumn;

StringTable TableOf(const std::vector<std::pair<std::string, std::string>>& rows) {
    StringTable table;
    for (const auto& [id, value] : rows) table.AppendRow(id, value);
    return table;
}

std::vector<std::string> Texts(const StringTable& table) {
    std::vector<std::string> texts;
    for (int row = 0; row < table.GetItemCount(); ++row)
        for (const int column : {kId, kValue}) texts.push_back(table.GetItemText(row, column));
    return texts;
}

// Each text is changed through the table, its old text kept, as a command does.
void Change(StringTable& table, TextChanges& changes, int row, int column, const std::string& text) {
    // The old text has to be added first, since setting the new one replaces it in the table.
    changes.Add(row, column, table.PeekItemText(row, column));
    table.SetItemText(row, column, text);
}

TEST(TextChangesTest, SwappingUndoesAndRedoesEveryChangeEvenOfATextChangedTwice) {
    StringTable table = TableOf({{"a", "one"}, {"b", "two"}, {"c", ""}});
    const std::vector<std::string> before = Texts(table);
    TextChanges changes;
    Change(table, changes, 0, kValue, "uno");
    Change(table, changes, 2, kId, "first");
    // This cell goes from c to "first" to "second", so the list holds c and then "first". Undo has
    // to work from the newest change back, or the cell would end at "first"; redo has to run the
    // other way.
    Change(table, changes, 2, kId, "second");
    Change(table, changes, 1, kValue, "");
    Change(table, changes, 2, kValue, std::string(300000, 'x'));
    const std::vector<std::string> after = Texts(table);

    for (int round = 0; round < 3; ++round) {
        changes.SwapWith(table);
        EXPECT_EQ(Texts(table), before) << "undo, round " << round;
        changes.SwapWith(table);
        EXPECT_EQ(Texts(table), after) << "redo, round " << round;
    }
}

TEST(TextChangesTest, KeepsOnlyTheChangedTextsHoweverOftenTheyAreSwapped) {
    StringTable table;
    for (int row = 0; row < 20000; ++row) table.AppendRow("id" + std::to_string(row), "a value of some length");
    TextChanges changes;
    for (int row = 0; row < 20000; row += 2) Change(table, changes, row, kValue, "changed");
    // The 10000 changes allow 23 + 64 bytes each, or 870000, and with 1 MiB on top the bound is
    // 1918576 bytes.
    const std::size_t kept = changes.MemoryBytes();
    // The old texts and their places, and little more.
    EXPECT_LT(kept, 10000 * (sizeof("a value of some length") + 64) + (std::size_t{1} << 20));

    // An even number of swaps leaves the old texts in the list again, so its size can be compared
    // with the first measurement.
    for (int round = 0; round < 4; ++round) changes.SwapWith(table);
    EXPECT_LE(changes.MemoryBytes(), kept);
}

TEST(TextChangesTest, AppendedChangesFollowInOrderAndListsOfSingleChangesConvertBothWays) {
    const std::vector<TextChange> first = {{0, kId, "gate"}, {3, kValue, ""}};
    const std::string longText(200000, 'y');
    TextChanges changes = first;
    TextChanges later;
    later.Add(5, kValue, longText);
    later.Add(6, kId, "wall");
    // The changes of the second list go behind the two already there, and the Add that follows
    // must land after them.
    changes.Append(std::move(later));
    changes.Add(7, kValue, "after");

    const std::vector<TextChange> expected = {
        {0, kId, "gate"}, {3, kValue, ""}, {5, kValue, longText}, {6, kId, "wall"}, {7, kValue, "after"}};
    const std::vector<TextChange> listed = changes;
    // The loop indexes both lists by the expected size, so a wrong length has to stop the test
    // here.
    ASSERT_EQ(listed.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(listed[i].row, expected[i].row) << i;
        EXPECT_EQ(listed[i].column, expected[i].column) << i;
        EXPECT_EQ(listed[i].before, expected[i].before) << i;
    }
    const TextChanges copy = changes;
    EXPECT_EQ(copy[2].before, longText);
    EXPECT_EQ(copy.size(), changes.size());
}

}  // namespace
