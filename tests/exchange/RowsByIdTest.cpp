// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "RowsById.h"
#include "StringTable.h"

namespace murvo::exchange {
namespace {

// Every row is found by its ID and occurrence, counted as a plain map counts, and nothing past
// an ID's last occurrence: for a table small enough for one thread, and for one large enough
// to be placed in parts, its repeats spread across them, and for IDs repeated hundreds of times.
TEST(RowsByIdTest, FindsEachRowByItsIdAndOccurrence) {
    for (const auto& [rows, ids] : {std::pair{40, 14}, std::pair{300000, 100001}, std::pair{2000, 3}}) {
        SCOPED_TRACE(rows);
        StringTable table;
        for (int row = 0; row < rows; ++row) ASSERT_TRUE(table.AppendRow("ID" + std::to_string(row % ids)));
        const RowsById byId(table);
        std::map<std::string, std::size_t> seen;
        for (int row = 0; row < rows; ++row) {
            const std::string id(table.PeekItemText(row, StringTable::kIdColumn));
            const std::size_t occurrence = seen[id]++;
            ASSERT_EQ(byId.OccurrenceOf(row), occurrence);
            ASSERT_EQ(byId.Find(id, occurrence), row);
        }
        for (const auto& [id, count] : seen) {
            ASSERT_EQ(byId.CountOf(id), count);
            ASSERT_EQ(byId.Find(id, count), -1);
        }
        // Matching the rows of another table gives what pairing them through its own index does.
        StringTable other;
        for (int row = rows - 1; row >= 0; row -= 2)
            ASSERT_TRUE(other.AppendRow("ID" + std::to_string(row % (ids + 1))));
        EXPECT_EQ(byId.MatchRows(other), PairRows(other, RowsById(other), byId));
        // Finding many keys at once, in an order unlike the table's, past the last
        // occurrences and among absent IDs, gives what finding each does.
        std::vector<std::string> named;
        for (int row = rows - 1; row >= 0; row -= 3) named.push_back("ID" + std::to_string(row % (ids + 2)));
        named.push_back("absent");
        std::vector<RowsById::Key> keys;
        for (std::size_t i = 0; i < named.size(); ++i) keys.push_back({named[i], i % 3});
        std::vector<int> found(keys.size(), -7);
        byId.FindAll(keys, found);
        for (std::size_t i = 0; i < keys.size(); ++i)
            ASSERT_EQ(found[i], byId.Find(keys[i].id, keys[i].occurrence)) << named[i] << " " << i % 3;
        EXPECT_EQ(byId.Find("absent", 0), -1);
        EXPECT_EQ(byId.CountOf("absent"), 0u);
    }
}

}  // namespace
}  // namespace murvo::exchange
