// SPDX-License-Identifier: GPL-3.0-or-later
// Tables compared where their game files lie in memory find what the same tables' rows find.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ExchangeTestSupport.h"
#include "RowsById.h"
#include "TableCheck.h"
#include "TableDiff.h"

namespace murvo::exchange {
namespace {

// A table's game file held in memory, its texts read in place.
struct InPlace {
    explicit InPlace(const StringTable& table) : bytes(test::GameFileOf(table)) {
        EXPECT_TRUE(converter.Open(std::string_view(bytes), "t.bin").ok());
        texts = converter.TextsInPlace();
    }
    std::string bytes;
    GameFileConverter converter;
    GameFileTexts texts;
};

// Tables of `rows` rows over `ids` IDs, so that IDs repeat when there are fewer IDs than rows.
StringTable Table(std::mt19937& random, int rows, int ids) {
    StringTable table;
    for (int row = 0; row < rows; ++row) {
        const auto id = static_cast<int>(random() % static_cast<unsigned>(ids));
        const char* values[] = {"~1a", "a", "", "a^b", "<textcolor3>", "a\nb"};
        EXPECT_TRUE(table.AppendRow("ID" + std::to_string(id), values[random() % 6]));
    }
    return table;
}

// RepeatedIds names each ID's second row and count, as RowsById tells them.
TEST(ComparedInPlaceTest, RepeatedIdsAreThoseRowsByIdFinds) {
    std::mt19937 random(28);
    for (const auto& [rows, ids] : {std::pair{0, 1}, std::pair{50, 1}, std::pair{50, 40}, std::pair{200000, 150000},
                                    std::pair{200000, 1000000000}}) {
        SCOPED_TRACE(std::to_string(rows) + " rows of " + std::to_string(ids) + " IDs");
        const StringTable table = Table(random, rows, ids);
        const RowsById byId(table);
        std::vector<RepeatedId> expected;
        for (int row = 0; row < rows; ++row)
            if (byId.OccurrenceOf(row) == 1)
                expected.push_back({row, byId.CountOf(table.PeekItemText(row, StringTable::kIdColumn))});
        const InPlace file(table);
        for (const TableTexts texts : {TableTexts(table), TableTexts(file.texts)}) {
            const std::vector<RepeatedId> found = RepeatedIds(texts);
            ASSERT_EQ(found.size(), expected.size());
            for (std::size_t i = 0; i < found.size(); ++i) {
                EXPECT_EQ(found[i].row, expected[i].row);
                EXPECT_EQ(found[i].count, expected[i].count);
            }
        }
    }
}

std::vector<std::string> Lines(const CheckResult& result) {
    std::vector<std::string> lines;
    for (const CheckProblem& problem : result.problems)
        lines.push_back(problem.id + " " + std::to_string(problem.translationRow) + " " + problem.text);
    lines.push_back(std::to_string(result.errors) + " " + std::to_string(result.warnings) + " " +
                    std::to_string(result.translated));
    return lines;
}

std::vector<std::string> Lines(const std::vector<TableChange>& changes) {
    std::vector<std::string> lines;
    for (const TableChange& change : changes)
        lines.push_back(std::to_string(static_cast<int>(change.kind)) + " " + std::to_string(change.oldRow) + " " +
                        std::to_string(change.newRow));
    return lines;
}

// The check and the diff of two tables read in place agree with those of their rows, and a
// pairing through an index agrees with the row-by-row one where both apply: for the same IDs
// in the same order, the same repeated, the order reversed, and some rows left out.
TEST(ComparedInPlaceTest, CheckAndDiffFindWhatTheRowsFind) {
    std::mt19937 random(21);
    for (const int rows : {30, 100000}) {
        const StringTable source = Table(random, rows, rows / 3 + 1);
        StringTable same = Table(random, rows, 1);
        for (int row = 0; row < rows; ++row)
            same.SetItemText(row, StringTable::kIdColumn, source.PeekItemText(row, StringTable::kIdColumn));
        StringTable reversed;
        StringTable fewer;
        for (int row = rows - 1; row >= 0; --row) {
            ASSERT_TRUE(reversed.AppendRow(source.PeekItemText(row, StringTable::kIdColumn),
                                           same.PeekItemText(row, StringTable::kValueColumn)));
            if (row % 7 != 0) {
                ASSERT_TRUE(fewer.AppendRow(same.PeekItemText(row, StringTable::kIdColumn), "a"));
            }
        }
        const InPlace sourceFile(source);
        for (const StringTable* translation : {&same, &reversed, &fewer}) {
            SCOPED_TRACE(std::to_string(rows) + " rows, translation of " + std::to_string(translation->GetItemCount()));
            const InPlace translationFile(*translation);
            const CheckResult fromRows = CheckTranslation(source, *translation, {});
            EXPECT_EQ(Lines(CheckTranslation(sourceFile.texts, translationFile.texts, {})), Lines(fromRows));
            EXPECT_EQ(Lines(CheckTranslation(source, RowsById(source), *translation, {})), Lines(fromRows));
            const std::vector<TableChange> changes = DiffTables(source, *translation);
            EXPECT_EQ(Lines(DiffTables(sourceFile.texts, translationFile.texts)), Lines(changes));
            // Changed and added entries in the new table's order, then the removed in the old's.
            const auto order = [](const TableChange& change) {
                return change.kind == ChangeKind::kRemoved ? std::pair{1, change.oldRow} : std::pair{0, change.newRow};
            };
            EXPECT_TRUE(std::is_sorted(changes.begin(), changes.end(), [&](const TableChange& a, const TableChange& b) {
                return order(a) < order(b);
            }));
        }
        // Rows paired with themselves are what pairing by ID and occurrence gives them.
        const std::vector<int> pairs = RowsById(source).MatchRows(same);
        for (int row = 0; row < rows; ++row) ASSERT_EQ(pairs[static_cast<std::size_t>(row)], row);
        EXPECT_TRUE(SameIdsInOrder(sourceFile.texts, same));
        EXPECT_FALSE(SameIdsInOrder(source, reversed));
    }
}

}  // namespace
}  // namespace murvo::exchange
