// SPDX-License-Identifier: GPL-3.0-or-later
#include "StringTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "PlacedRows.h"

namespace murvo {
namespace {

// Checks a string table by comparing its rows with plain vectors of entries. MakeTable fills a
// table through the single-row calls and RowsOf reads it back whole, so a test can show both that
// a change happened and that a refused one left nothing behind. Bad positions and extreme text
// lengths are tried first, then long random runs that set the table beside a vector or beside a
// second table edited row by row. The last test compares the calls a listener receives. The random
// generators have fixed seeds, so every run repeats the same edits.
StringTable MakeTable(const std::vector<Entry>& entries) {
    StringTable table;
    for (const Entry& entry : entries) {
        // Inserting at the current row count appends, and the row returned is the one the next two
        // calls fill in.
        const int row = table.InsertItem(table.GetItemCount(), entry.id);
        table.SetItemText(row, StringTable::kValueColumn, entry.value);
        table.SetCheck(row, entry.checked);
    }
    return table;
}

std::vector<Entry> RowsOf(const StringTable& table) {
    std::vector<Entry> rows;
    for (int row = 0; row < table.GetItemCount(); ++row) {
        // Row gives an optional that is empty outside the rows; the loop stays below GetItemCount,
        // so it is dereferenced directly.
        rows.push_back(*table.Row(row));
    }
    return rows;
}

TEST(StringTableTest, FreshRowHasEmptyValueAndNoCheck) {
    StringTable table;
    EXPECT_EQ(table.InsertItem(0, "ID_A"), 0);
    EXPECT_EQ(table.GetItemText(0, StringTable::kIdColumn), "ID_A");
    EXPECT_EQ(table.GetItemText(0, StringTable::kValueColumn), "");
    EXPECT_EQ(table.GetCheck(0), 0);
}

TEST(StringTableTest, InsertOutsideTheRowsAppends) {
    StringTable table = MakeTable({{"a", "", false}, {"b", "", false}});
    // The return value is the place really used: -1 lands at 2, behind the two rows, and 99 then
    // lands at 3, because the table has three rows by that time.
    EXPECT_EQ(table.InsertItem(-1, "neg"), 2);
    EXPECT_EQ(table.InsertItem(99, "far"), 3);
    // Row 1 exists, so this one goes in front of b and moves b, neg and far down by one.
    EXPECT_EQ(table.InsertItem(1, "mid"), 1);
    const std::vector<Entry> expected{
        {"a", "", false}, {"mid", "", false}, {"b", "", false}, {"neg", "", false}, {"far", "", false}};
    EXPECT_EQ(RowsOf(table), expected);
}

TEST(StringTableTest, RowsAndColumnsThatDoNotExistReadEmptyAndChangeNothing) {
    const std::vector<Entry> entries{{"id0", "v0", true}, {"id1", "v1", false}};
    struct Cell {
        int row;
        int column;
    };
    // The table has rows 0 and 1 and columns 0 and 1. {2, 0} is the first row past the end, while
    // {0, 2} and {1, -1} pair a good row with a bad column. INT_MIN and INT_MAX would expose index
    // arithmetic that overflows.
    const Cell cells[] = {{-1, 0}, {2, 0}, {3, 1}, {INT_MIN, 1}, {INT_MAX, 0}, {0, 2}, {1, -1}};
    for (const Cell& cell : cells) {
        SCOPED_TRACE("row " + std::to_string(cell.row) + " column " + std::to_string(cell.column));
        // A new table for each cell keeps a change wrongly made for one cell from showing up in
        // the next.
        StringTable table = MakeTable(entries);
        EXPECT_EQ(table.GetItemText(cell.row, cell.column), "");
        EXPECT_EQ(table.PeekItemText(cell.row, cell.column), "");
        EXPECT_FALSE(table.SetItemText(cell.row, cell.column, "changed"));
        EXPECT_EQ(RowsOf(table), entries);
    }
    for (const int row : {-1, 2, INT_MIN, INT_MAX}) {
        SCOPED_TRACE("row " + std::to_string(row));
        StringTable table = MakeTable(entries);
        // The mark of a row that does not exist only has to differ from 1, the value for checked;
        // which other value comes back is left open.
        EXPECT_NE(table.GetCheck(row), 1);
        EXPECT_FALSE(table.SetCheck(row, true));
        EXPECT_FALSE(table.DeleteItem(row));
        EXPECT_FALSE(table.Row(row).has_value());
        EXPECT_EQ(RowsOf(table), entries);
    }
}

TEST(StringTableTest, DeleteAllItemsRemovesEveryRow) {
    StringTable table = MakeTable({{"a", "1", true}, {"b", "2", false}});
    table.DeleteAllItems();
    EXPECT_EQ(table.GetItemCount(), 0);
    EXPECT_EQ(table.GetItemText(0, StringTable::kIdColumn), "");
}

TEST(StringTableTest, LongTextWithEveryByteComesBackWhole) {
    std::string text;
    // 9000 bytes run through all 256 byte values 35 times and 40 bytes further. The very first
    // byte is NUL, so code that took the text for a C string would give back an empty one.
    for (int i = 0; i < 9000; ++i) {
        text.push_back(static_cast<char>(i % 256));
    }
    StringTable table;
    table.InsertItem(0, text);
    table.SetItemText(0, StringTable::kValueColumn, text);
    EXPECT_EQ(table.GetItemText(0, StringTable::kIdColumn), text);
    EXPECT_EQ(table.GetItemText(0, StringTable::kValueColumn), text);
}

// Texts around the length where a text gets a length word of its own in the arena.
TEST(StringTableTest, TextsOfEveryLengthComeBackWhole) {
    // 2^23 - 1 is 8388607, so the loop tries 8388606, 8388607 and 8388608 bytes.
    constexpr std::size_t kLong = (std::size_t{1} << 23) - 1;
    for (const std::size_t length : {kLong - 1, kLong, kLong + 1}) {
        SCOPED_TRACE(length);
        std::string text(length, 'x');
        // Different first and last bytes reveal a text that is shifted by one byte, which a plain
        // run of x would hide.
        text.front() = 'A';
        text.back() = 'Z';
        StringTable table;
        table.AppendRow("before", "v");
        // Inserting at 0 pushes "before" down to row 1, and the row appended later becomes row 2;
        // the checks below rely on these places.
        table.InsertItem(0, text);
        table.SetItemText(0, StringTable::kValueColumn, text);
        table.SetCheck(0, true);
        table.AppendRow("after", text);
        // EXPECT_TRUE on the comparison keeps a failure from printing texts of eight megabytes, as
        // EXPECT_EQ would.
        EXPECT_TRUE(table.GetItemText(0, StringTable::kIdColumn) == text);
        EXPECT_TRUE(table.GetItemText(0, StringTable::kValueColumn) == text);
        EXPECT_EQ(table.GetCheck(0), 1);
        EXPECT_EQ(RowsOf(table)[1], (Entry{"before", "v", false}));
        EXPECT_TRUE(table.GetItemText(2, StringTable::kValueColumn) == text);
        // Replacing a huge ID by a short one must not disturb the huge value in the same row.
        table.SetItemText(0, StringTable::kIdColumn, "short");
        EXPECT_EQ(table.GetItemText(0, StringTable::kIdColumn), "short");
        EXPECT_TRUE(table.GetItemText(0, StringTable::kValueColumn) == text);
    }
}

// A text may be set from the table's own texts, which lie in the memory the change may move.
TEST(StringTableTest, TextsSetFromTheTableItselfComeBackWhole) {
    StringTable table = MakeTable({{"first", "a longer value than its ID", false}, {"second", "", true}});
    for (int i = 0; i < 2000; ++i) {
        table.SetItemText(1, StringTable::kValueColumn, table.PeekItemText(0, StringTable::kValueColumn));
        table.SetItemText(0, StringTable::kIdColumn, table.PeekItemText(0, StringTable::kIdColumn));
        // The source starts two bytes into a stored text, so row 0 briefly holds "longer value
        // than its ID". The next line restores the full value from row 1, and each round therefore
        // ends with both values equal to the one the first row began with.
        table.SetItemText(0, StringTable::kValueColumn, table.PeekItemText(1, StringTable::kValueColumn).substr(2));
        table.SetItemText(0, StringTable::kValueColumn, table.PeekItemText(1, StringTable::kValueColumn));
    }
    EXPECT_EQ(RowsOf(table), (std::vector<Entry>{{"first", "a longer value than its ID", false},
                                                 {"second", "a longer value than its ID", true}}));
}

// Every operation against a plain vector of entries, through enough edits and deletions that
// the texts are moved together again several times.
TEST(StringTableTest, EditsAgreeWithAVectorOfEntries) {
    std::mt19937 random(20261222);
    const auto randomText = [&] {
        // About one text in four may reach 2999 bytes and the rest stay below 12, so empty, short
        // and long texts are mixed.
        const std::size_t length = random() % 4 == 0 ? random() % 3000 : random() % 12;
        std::string text(length, '\0');
        for (char& c : text) c = static_cast<char>(random() & 0xFF);
        return text;
    };
    StringTable table;
    std::vector<Entry> expected;
    for (int step = 0; step < 20000; ++step) {
        const int size = static_cast<int>(expected.size());
        // The row runs from 0 to size, one past the last. At size an insert appends and the other
        // row edits must be refused. The + 1 also keeps the modulo from dividing by zero while the
        // table is empty.
        const int row = static_cast<int>(random() % static_cast<unsigned>(size + 1));
        const bool exists = row < size;
        switch (random() % 8) {
        case 0:
        // Two of the eight cases insert and one appends, against one that deletes a single row, so
        // the table tends to grow between the rare batch deletions.
        case 1: {
            const std::string id = randomText();
            ASSERT_EQ(table.InsertItem(row, id), row);
            expected.insert(expected.begin() + row, Entry{id, "", false});
            break;
        }
        case 2:
        case 3: {
            const int column = static_cast<int>(random() % 2);
            const std::string text = randomText();
            ASSERT_EQ(table.SetItemText(row, column, text), exists);
            // The conditional picks the field itself, not a copy, so the assignment changes the
            // entry in the vector.
            if (exists) (column == 0 ? expected[row].id : expected[row].value) = text;
            break;
        }
        case 4:
            ASSERT_EQ(table.SetCheck(row, random() % 2 == 0), exists);
            // The mark was drawn inside the call above, so the vector takes it over from GetCheck;
            // the full comparisons then show whether it stays with its row through later edits.
            if (exists) expected[row].checked = table.GetCheck(row) == 1;
            break;
        case 5:
            ASSERT_EQ(table.DeleteItem(row), exists);
            if (exists) expected.erase(expected.begin() + row);
            break;
        case 6: {
            const std::string id = randomText();
            const std::string value = randomText();
            ASSERT_TRUE(table.AppendRow(id, value));
            expected.push_back({id, value, false});
            break;
        }
        case 7:
            if (random() % 50 == 0) {
                // Only rows below the limit count. It may be 0, which removes nothing, or the row
                // count, which covers the whole table.
                table.DeleteCheckedItems(static_cast<std::size_t>(row));
                std::erase_if(expected, [&, index = std::size_t{0}](const Entry& entry) mutable {
                    return index++ < static_cast<std::size_t>(row) && entry.checked;
                });
            }
            break;
        }
        ASSERT_EQ(table.GetItemCount(), static_cast<int>(expected.size())) << "step " << step;
        // Comparing all rows copies every text, so that happens on 40 of the 20000 steps and once
        // after the loop, while the count is compared on every step.
        if (step % 500 == 0) {
            ASSERT_EQ(RowsOf(table), expected) << "step " << step;
        }
    }
    EXPECT_EQ(RowsOf(table), expected);
    StringTable copy = table;
    EXPECT_EQ(RowsOf(copy), expected);
    StringTable replaced;
    // ReplaceRows takes the rows out of the table it is given, which must then report no rows.
    replaced.ReplaceRows(std::move(copy));
    EXPECT_EQ(RowsOf(replaced), expected);
    EXPECT_EQ(copy.GetItemCount(), 0);
}

// What the delete command did row by row: from the last row to the first.
std::size_t DeleteCheckedOneByOne(StringTable& table, std::size_t limit) {
    std::size_t removed = 0;
    // The test comes before the decrement, so a limit of 3 visits rows 2, 1 and 0, and a limit of
    // 0 visits none although the counter is unsigned. Going downwards matters because a deletion
    // moves only rows already visited.
    for (std::size_t row = limit; row-- > 0;) {
        if (table.GetCheck(static_cast<int>(row)) == 1 && table.DeleteItem(static_cast<int>(row))) {
            ++removed;
        }
    }
    return removed;
}

TEST(StringTableTest, DeleteCheckedItemsMatchesDeletingOneByOne) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 500; ++round) {
        const std::size_t size = random() % 40;
        // The share runs from 0 to 100 inclusive. As random() % 100 is at most 99, 0 checks no row
        // and 100 checks every row.
        const unsigned checkedPercent = random() % 101;
        std::vector<Entry> entries;
        for (std::size_t i = 0; i < size; ++i) {
            entries.push_back({"id" + std::to_string(i), "v" + std::to_string(i), random() % 100 < checkedPercent});
        }
        // The limit can pass the row count by up to 4. The table under test gets it as it is,
        // while the row-by-row model gets it cut to the row count.
        const std::size_t limit = random() % (size + 5);
        SCOPED_TRACE("round " + std::to_string(round) + ", limit " + std::to_string(limit));

        StringTable expected = MakeTable(entries);
        const std::size_t expectedRemoved =
            DeleteCheckedOneByOne(expected, std::min(limit, static_cast<std::size_t>(expected.GetItemCount())));
        StringTable actual = MakeTable(entries);
        // Counting has to come before the deletion, which takes away the rows being counted; both
        // must give the same number.
        EXPECT_EQ(actual.CountCheckedItems(limit), expectedRemoved);
        EXPECT_EQ(actual.DeleteCheckedItems(limit), expectedRemoved);
        EXPECT_EQ(RowsOf(actual), RowsOf(expected));
    }
}

// Rows taken out at random positions and put back: each way round in one pass, the same as
// one row at a time, with the texts and the check marks.
TEST(StringTableTest, DeleteRowsAndInsertRowsAreInversesAndMatchOneRowAtATime) {
    std::mt19937 random(20261222);
    for (int round = 0; round < 300; ++round) {
        const std::size_t size = random() % 30;
        const unsigned takenPercent = random() % 101;
        std::vector<Entry> entries;
        std::vector<int> positions;
        for (std::size_t i = 0; i < size; ++i) {
            entries.push_back({"id" + std::to_string(i), std::string(random() % 40, 'v'), random() % 2 == 0});
            // Positions are collected while i rises, which gives the strictly rising order that
            // DeleteRows and InsertRows demand.
            if (random() % 100 < takenPercent) positions.push_back(static_cast<int>(i));
        }
        SCOPED_TRACE("round " + std::to_string(round));
        StringTable table = MakeTable(entries);
        PlacedRows taken;
        // Each position is the row's place in the full table, for taking out and for putting back
        // alike. From a, b, c, d with positions 1 and 3, a and c remain, and b and d return to 1
        // and 3.
        for (int row : positions) taken.Add(row, entries[row].id, entries[row].value, entries[row].checked);

        StringTable oneByOne = MakeTable(entries);
        // Deleting from the last position to the first keeps the smaller positions valid.
        for (auto row = positions.rbegin(); row != positions.rend(); ++row) oneByOne.DeleteItem(*row);
        // The list may be empty, when the table is empty or no row was picked, and that still has
        // to succeed.
        ASSERT_TRUE(table.DeleteRows(taken.Positions()));
        EXPECT_EQ(RowsOf(table), RowsOf(oneByOne));

        ASSERT_TRUE(table.InsertRows(taken));
        EXPECT_EQ(RowsOf(table), entries);
    }
}

TEST(StringTableTest, RowsPutBackKeepTextsOfEveryLength) {
    // Past 2^23 bytes a text keeps its length in front of its bytes.
    const std::vector<Entry> entries{
        {"", std::string((1u << 23) + 5, 'L'), true}, {"kept", "v", false}, {std::string(1u << 23, 'I'), "", false}};
    StringTable table = MakeTable(entries);
    PlacedRows taken;
    // The short row between the two long ones moves to row 0 when they go and has to return to row
    // 1.
    for (int row : {0, 2}) taken.Add(row, entries[row].id, entries[row].value, entries[row].checked);
    ASSERT_TRUE(table.DeleteRows(taken.Positions()));
    ASSERT_TRUE(table.InsertRows(taken));
    EXPECT_TRUE(RowsOf(table) == entries);
}

TEST(StringTableTest, PositionsThatDoNotRiseOrLieOutsideAreRefused) {
    const std::vector<Entry> entries{{"a", "1", false}, {"b", "2", true}, {"c", "3", false}};
    // {1, 1} repeats and {2, 0} falls; -1 and 3 lie just outside the three rows.
    const std::vector<int> cases[] = {{1, 1}, {2, 0}, {-1}, {3}, {0, 5}};
    for (const std::vector<int>& positions : cases) {
        SCOPED_TRACE(::testing::PrintToString(positions));
        StringTable table = MakeTable(entries);
        EXPECT_FALSE(table.DeleteRows(positions));
        // {0, 5} begins with a row that exists, so this also shows that a refused list is not
        // carried out in part.
        EXPECT_EQ(RowsOf(table), entries);
    }
    // Two rows put back into three make five: positions 0 to 4 fit, 5 does not.
    const std::vector<int> insertCases[] = {{4, 4}, {3, 1}, {-1, 2}, {0, 5}};
    for (const std::vector<int>& positions : insertCases) {
        SCOPED_TRACE(::testing::PrintToString(positions));
        StringTable table = MakeTable(entries);
        PlacedRows rows;
        for (int position : positions) rows.Add(position, "x", "y", false);
        // {4, 4} and {3, 1} fit the range but do not rise, and {0, 5} goes wrong only at its
        // second position; none of them may leave a new row behind.
        EXPECT_FALSE(table.InsertRows(rows));
        EXPECT_EQ(RowsOf(table), entries);
    }
}

// Records each call with the row count the table has at that moment.
class RecordingListener : public TableListener {
public:
    // Only a reference is kept, so the table has to outlive the listener.
    explicit RecordingListener(const StringTable& table) : table_(table) {}
    std::vector<std::string> calls;

    void TableAboutToReset() override { Record("aboutToReset"); }
    void TableReset() override { Record("reset"); }
    void RowAboutToBeInserted(int row) override { Record("aboutToInsert " + std::to_string(row)); }
    void RowInserted(int row) override { Record("inserted " + std::to_string(row)); }
    void RowAboutToBeRemoved(int row) override { Record("aboutToRemove " + std::to_string(row)); }
    void RowRemoved(int row) override { Record("removed " + std::to_string(row)); }
    void RowChanged(int row, int column) override {
        Record("changed " + std::to_string(row) + "," + std::to_string(column));
    }

private:
    // The count shows on which side of the change a call came: inserting into two rows gives
    // "aboutToInsert 1 @2" and then "inserted 1 @3".
    void Record(const std::string& call) { calls.push_back(call + " @" + std::to_string(table_.GetItemCount())); }
    const StringTable& table_;
};

TEST(StringTableTest, ListenerHearsEachChangeOrOneResetPerBatch) {
    struct Case {
        const char* name;
        std::function<void(StringTable&)> change;
        std::vector<std::string> calls;
    };
    // Every case starts from a unchecked and b checked. Deleting checked rows with limit 2
    // therefore removes b, while limit 1 reaches only a and must cause no call. A changed mark is
    // reported as a change in column 0.
    const Case cases[] = {
        {"insert", [](StringTable& t) { t.InsertItem(1, "x"); }, {"aboutToInsert 1 @2", "inserted 1 @3"}},
        {"set text", [](StringTable& t) { t.SetItemText(0, 1, "x"); }, {"changed 0,1 @2"}},
        {"set check", [](StringTable& t) { t.SetCheck(1, true); }, {"changed 1,0 @2"}},
        {"delete", [](StringTable& t) { t.DeleteItem(0); }, {"aboutToRemove 0 @2", "removed 0 @1"}},
        {"bad row",
         [](StringTable& t) {
             // Neither row exists in the two-row table, so the listener must hear nothing.
             t.SetItemText(5, 0, "x");
             t.DeleteItem(-1);
         },
         {}},
        {"delete all", [](StringTable& t) { t.DeleteAllItems(); }, {"aboutToReset @2", "reset @0"}},
        {"delete checked", [](StringTable& t) { t.DeleteCheckedItems(2); }, {"aboutToReset @2", "reset @1"}},
        {"delete checked, none", [](StringTable& t) { t.DeleteCheckedItems(1); }, {}},
        {"delete one row at a position",
         [](StringTable& t) { t.DeleteRows(std::vector<int>{1}); },
         {"aboutToRemove 1 @2", "removed 1 @1"}},
        {"delete rows at positions",
         [](StringTable& t) {
             // Two positions are reported as one reset, whereas a single position gives the pair
             // of row calls.
             t.DeleteRows(std::vector<int>{0, 1});
         },
         {"aboutToReset @2", "reset @0"}},
        {"insert one row at a position",
         [](StringTable& t) {
             PlacedRows rows;
             rows.Add(1, "x", "y", true);
             t.InsertRows(rows);
         },
         {"aboutToInsert 1 @2", "inserted 1 @3"}},
        {"insert rows at positions",
         [](StringTable& t) {
             PlacedRows rows;
             rows.Add(0, "x", "y", true);
             // Positions count in the finished table: two rows plus two new ones make four, so 3
             // is the last.
             rows.Add(3, "z", "w", false);
             t.InsertRows(rows);
         },
         {"aboutToReset @2", "reset @4"}},
        {"nested batch",
         [](StringTable& t) {
             t.BeginBatch();
             t.DeleteAllItems();
             t.BeginBatch();
             for (int i = 0; i < 1000; ++i) {
                 t.SetItemText(t.InsertItem(i, "id"), 1, "value");
             }
             // This closes the inner batch only; the reset must wait for the outer one.
             t.EndBatch();
             // The new rows are unchecked, so nothing goes and 1000 rows remain.
             t.DeleteCheckedItems(10);
             t.EndBatch();
             t.EndBatch();  // unbalanced, ignored
         },
         {"aboutToReset @2", "reset @1000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StringTable table = MakeTable({{"a", "1", false}, {"b", "2", true}});
        RecordingListener listener(table);
        // Set only after the table is filled, so that the calls from building it are not recorded.
        table.SetListener(&listener);
        c.change(table);
        EXPECT_EQ(listener.calls, c.calls);
    }
}

}  // namespace
}  // namespace murvo
