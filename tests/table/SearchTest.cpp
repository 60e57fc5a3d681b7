// SPDX-License-Identifier: GPL-3.0-or-later
#include "Search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace murvo {
namespace {

using namespace std::string_literals;

// Tests case-blind searching: within one text, for the next row up or down, and for all the rows
// that contain a text. Hand-written cases fix the rules, namely that only A to Z fold, other bytes
// are exact and an empty text is found everywhere. Random and long tables then compare the fast
// searches with plain one-by-one walks written here. Those walks rest on ContainsNoCase, which is
// itself checked against lowered copies, so when both kinds of test fail, the ContainsNoCase
// failures are the ones to look at first.
TEST(SearchTest, ContainsNoCaseCases) {
    struct Case {
        std::string search;
        std::string cell;
        bool contains;
    };
    // In the long cases the number of dots sets where the hit lies. After 58 dots "needle" fills
    // positions 58 to 63, the end of the first 64; after 59 its last byte falls in the next group;
    // 63 and 64 put its first byte on either side of the edge. 193 dots and 6 letters make a text
    // of 199 bytes whose hit ends with it.
    const Case cases[] = {
        {"", "", true},
        {"", "anything", true},
        {"a", "", false},
        {"ID_", "my_id_7", true},
        {"MENU", "main_menu", true},
        {"menu", "MAIN_MENU", true},
        {"mAiN", "Main", true},
        {"main_menus", "main_menu", false},
        {"xyz", "xy", false},
        {"@", "`", false},  // 0x40 and 0x60 are not letters
        {"[", "{", false},
        {"\xC9", "\xE9", false},  // bytes from 128 up are exact
        {"\xE9t\xE9", "\xE9T\xE9", true},
        {"a\0b"s, "xA\0Bx"s, true},
        {"a\0b"s, "a", false},
        {"~1", "<~1>", true},
        {"aab", "aaab", true},
        {"abc", "ab", false},
        // Texts long enough to be scanned in groups of 64 positions: hits at a group's edges and
        // at the text's ends.
        {"needle", "NEEDLE" + std::string(200, '.'), true},
        {"needle", std::string(200, '.') + "neeDLE", true},
        {"needle", std::string(58, '.') + "needle" + std::string(200, '.'), true},
        {"needle", std::string(59, '.') + "needle" + std::string(200, '.'), true},
        {"needle", std::string(63, '.') + "Needle" + std::string(200, '.'), true},
        {"needle", std::string(64, '.') + "needlE" + std::string(200, '.'), true},
        {"needle", std::string(193, '.') + "nEEdle", true},
        {"needle", std::string(200, '.') + "needl", false},
        {"needle", std::string(200, 'n') + "eedle", true},
        {"needle", std::string(200, 'n') + std::string(200, 'e'), false},
        {"bbbbaa", std::string(150, '.') + "bbbbbbaa", true},  // a hit right after a near miss
        {"dragon's", std::string(150, 'x') + "dragon's"s, true},
        {"dragon's", std::string(150, 'x') + "Dragon s dragon'S", true},
        {"dragon's", std::string(150, 'x') + "dragon`s dragons'", false},
        {"n", std::string(200, 'N'), true},
        {"@x", std::string(200, '`') + "`X", false},
        {"\xC9t\xC9", std::string(200, '\xE9') + "\xE9T\xE9" + std::string(40, '\xC9'), false},
        {"\xC9t\xC9", std::string(200, '\xE9') + "\xC9T\xC9", true},
        {"a\0b"s, std::string(200, 'A') + "\0B"s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.search) + " in " + testing::PrintToString(c.cell));
        EXPECT_EQ(ContainsNoCase(c.search, c.cell), c.contains);
    }
}

// The yardstick for the folding rule: it changes the 26 capitals alone and leaves bytes from 128
// up as they are, whether char is signed or not. The library's tolower would depend on the locale.
std::string LowerAToZ(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

TEST(SearchTest, OnlyTheLettersAToZFold) {
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            // With one byte on each side, containing means being equal after folding, so the 256 *
            // 256 pairs test the whole rule, including bytes such as 0x40 and 0x60 that differ by
            // 0x20 just as a capital and its small letter do.
            const std::string search(1, static_cast<char>(a));
            const std::string cell(1, static_cast<char>(b));
            ASSERT_EQ(ContainsNoCase(search, cell), LowerAToZ(search) == LowerAToZ(cell)) << a << " " << b;
        }
    }
}

TEST(SearchTest, ContainsNoCaseAgreesWithLoweredCopies) {
    std::mt19937 random(3);
    // A small alphabet with both cases and their neighbours, so that hits are common.
    const std::string alphabet = "aAbB@`[{\xC1\xE1\0"s;
    const auto randomText = [&](std::size_t maxLength) {
        std::string text(random() % (maxLength + 1), '\0');
        for (char& c : text) {
            c = alphabet[random() % alphabet.size()];
        }
        return text;
    };
    const auto agree = [&](int rounds, std::size_t maxSearch, std::size_t maxCell) {
        for (int round = 0; round < rounds; ++round) {
            const std::string search = randomText(maxSearch);
            const std::string cell = randomText(maxCell);
            const bool expected = LowerAToZ(cell).find(LowerAToZ(search)) != std::string::npos;
            ASSERT_EQ(ContainsNoCase(search, cell), expected)
                << testing::PrintToString(search) << " in " << testing::PrintToString(cell);
        }
    };
    agree(50000, 4, 12);
    // Long texts are scanned in groups of positions: longer search texts, so that some miss.
    agree(5000, 9, 400);
}

// Rows "Alpha", "beta", "GAMMA", "alphabet" with Values "red", "ABC", "abc", "".
StringTable FourRows() {
    StringTable table;
    const char* rows[][2] = {{"Alpha", "red"}, {"beta", "ABC"}, {"GAMMA", "abc"}, {"alphabet", ""}};
    for (const auto& row : rows) {
        const int index = table.InsertItem(table.GetItemCount(), row[0]);
        table.SetItemText(index, StringTable::kValueColumn, row[1]);
    }
    return table;
}

struct FindRowCase {
    const char* name;
    int column;
    SearchDirection direction;
    // The search starts beside this row, which is itself not tested; it may be -1 or lie past the
    // last row.
    std::int64_t current;
    std::string search;
    // Only rows below this number are searched, even if the table has more.
    std::int64_t count;
    // -1 stands for no row found.
    std::int64_t found;
};

void PrintTo(const FindRowCase& c, std::ostream* os) { *os << c.name; }

class FindRowTest : public testing::TestWithParam<FindRowCase> {};

TEST_P(FindRowTest, FindsTheNextRowOrNone) {
    const FindRowCase& c = GetParam();
    EXPECT_EQ(FindRow(FourRows(), c.column, c.search, c.current, c.direction, c.count), c.found);
}

constexpr int kId = StringTable::kIdColumn;
constexpr int kValue = StringTable::kValueColumn;
constexpr SearchDirection kDown = SearchDirection::kDown;
constexpr SearchDirection kUp = SearchDirection::kUp;

// The IDs are Alpha, beta, GAMMA and alphabet in rows 0 to 3. Down from 0, "alpha" is found in row
// 3, but not with a count of 3, which ends the search at row 2. Up from 10 with a count of 3
// starts at row 2, not 9. An empty text is in each row, so it shows just which row comes next.
const FindRowCase kFindRowCases[] = {
    {"DownSkipsTheCurrentRow", kId, kDown, 0, "alpha", 4, 3},
    {"UpReachesRowZero", kId, kUp, 3, "ALPHA", 4, 0},
    {"UpFoldsToCapitals", kId, kUp, 3, "gamma", 4, 2},
    {"DownFromTheLastRowFindsNone", kId, kDown, 3, "", 4, -1},
    {"UpFromRowZeroFindsNone", kId, kUp, 0, "", 4, -1},
    {"EmptyTextIsTheNextRow", kId, kDown, 1, "", 4, 2},
    {"ValuesNotIds", kValue, kDown, 0, "abc", 4, 1},
    {"IdsNotValues", kId, kDown, 0, "red", 4, -1},
    {"OnlyTheFirstCountRows", kId, kDown, 0, "alpha", 3, -1},
    {"UpFromPastTheCountBeginsAtItsLastRow", kId, kUp, 10, "", 3, 2},
    {"DownFromPastTheCountFindsNone", kId, kDown, 10, "", 4, -1},
    {"NoRowsFindsNone", kId, kUp, 0, "", 0, -1},
};

// Texts side by side in memory: a hit that spans two of them, or the other column, is none.
TEST(FindRowBorderTest, HitsCountOnlyInsideOneText) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> rows;
        int column;
        std::string search;
        std::int64_t down;  // from before row 0
        std::int64_t up;    // from past the last row
    };
    const std::string stride(40, '.');
    // Several texts are chosen so that side by side they spell the search text: "xxab" and "CDxx"
    // hold "abCD" from offset 2, and "abc" twice is "abcabc". A scan over the joined bytes must
    // drop such hits, yet keep one that starts at the first byte of a text or ends at its last.
    const Case cases[] = {
        {"across two Values", {{"a", "xxab"}, {"b", "CDxx"}}, kValue, "abcd", -1, -1},
        {"across an ID and its Value", {{"xxab", "cdxx"}}, kValue, "abcd", -1, -1},
        {"across an ID and its Value, the ID column", {{"xxab", "cdxx"}}, kId, "abcd", -1, -1},
        {"across many empty texts", {{"", "ab"}, {"", ""}, {"", ""}, {"", "cd"}}, kValue, "abcd", -1, -1},
        {"the first byte of the first text", {{"ABCD" + stride, ""}, {stride, ""}}, kId, "abcd", 0, 0},
        {"the last byte of the last text", {{stride, ""}, {stride + "abcD", ""}}, kId, "abcd", 1, 1},
        {"one whole text", {{"x", "ab"}, {"y", "Ab"}, {"z", "aB"}}, kValue, "ab", 0, 2},
        {"longer than every text", {{"abc", "abc"}, {"abc", "abc"}}, kValue, "abcabc", -1, -1},
        {"after a long run", {{stride + stride, stride}, {"needle", stride}}, kId, "NEEDLE", 1, 1},
        {"right after a near miss", {{stride, "x"}, {stride + "bbbbbbaa" + stride, "y"}}, kId, "bbbbaa", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // As a loader fills a table: every ID, then every Value, each right after the one before.
        StringTable table;
        for (const auto& row : c.rows) table.AppendRow(row.first);
        for (int row = 0; row < table.GetItemCount(); ++row)
            table.SetItemText(row, kValue, c.rows[static_cast<std::size_t>(row)].second);
        const auto count = static_cast<std::int64_t>(c.rows.size());
        EXPECT_EQ(FindRow(table, c.column, c.search, -1, kDown, count), c.down);
        EXPECT_EQ(FindRow(table, c.column, c.search, count, kUp, count), c.up);
    }
}

// Rows found one by one with ContainsNoCase, the walk that FindRow makes faster.
std::int64_t FindRowOneByOne(const StringTable& table, int column, std::string_view search, std::int64_t current,
                             SearchDirection direction, std::int64_t count) {
    // Up starts at the row before current, or at the last row within count if that is lower:
    // current 10 and count 3 give min(9, 2) = 2. Down needs no such limit, since a start at or
    // past count ends the loop at once.
    const std::int64_t step = direction == kDown ? 1 : -1;
    for (std::int64_t row = direction == kDown ? current + 1 : std::min(current - 1, count - 1);
         row >= 0 && row < count; row += step)
        if (ContainsNoCase(search, table.PeekItemText(static_cast<int>(row), column))) return row;
    return -1;
}

// Random texts over a small alphabet with both cases and their neighbours, so that hits are
// common, and tables of them.
class RandomTables {
public:
    explicit RandomTables(unsigned seed) : random_(seed) {}

    unsigned Next() { return static_cast<unsigned>(random_()); }
    std::string Text(std::size_t maxLength) {
        static const std::string alphabet = "aAbB@`\xC1\xE1\0"s;
        std::string text(Next() % (maxLength + 1), '\0');
        for (char& c : text) c = alphabet[Next() % alphabet.size()];
        return text;
    }
    // Rows appended lie side by side; rows inserted and edited afterwards lie elsewhere.
    StringTable Table() {
        StringTable table;
        const int rows = static_cast<int>(Next() % 1500);
        for (int row = 0; row < rows; ++row) table.AppendRow(Text(6));
        for (int row = 0; row < rows; ++row) table.SetItemText(row, kValue, Text(10));
        // One edit for ten rows, so a table of fewer than ten stays as it was appended, and both
        // layouts are tested.
        for (int edit = 0; edit < rows / 10; ++edit) {
            const int row = static_cast<int>(Next() % static_cast<unsigned>(table.GetItemCount() + 1));
            if (Next() % 2 == 0) table.SetItemText(table.InsertItem(row, Text(6)), kValue, Text(10));
            else table.SetItemText(row, static_cast<int>(Next() % 2), Text(40));
        }
        return table;
    }

private:
    std::mt19937 random_;
};

TEST(FindRowBorderTest, AgreesWithTheRowByRowWalk) {
    RandomTables random(12);
    for (int round = 0; round < 300; ++round) {
        const StringTable table = random.Table();
        // The count runs from one less than the number of rows to one more. The cast to int comes
        // before the subtraction, so that an empty table can give -1 and not a huge unsigned
        // number.
        const std::int64_t count = table.GetItemCount() + static_cast<int>(random.Next() % 3) - 1;
        for (int search = 0; search < 20; ++search) {
            const std::string text = random.Text(4);
            const int column = static_cast<int>(random.Next() % 2);
            const SearchDirection direction = random.Next() % 2 == 0 ? kDown : kUp;
            const std::int64_t current = static_cast<std::int64_t>(random.Next() % (table.GetItemCount() + 3)) - 1;
            ASSERT_EQ(FindRow(table, column, text, current, direction, count),
                      FindRowOneByOne(table, column, text, current, direction, count))
                << "round " << round << ", " << testing::PrintToString(text) << " from " << current;
        }
    }
}

TEST(FilterRowsTest, RowsWhoseIdOrValueContainsTheText) {
    const StringTable table = FourRows();
    struct Case {
        std::string search;
        std::vector<int> rows;
    };
    // In rows 1 and 2 the "a" is in both the ID and the Value, so a filter that simply joined the
    // hits of two columns would list them twice.
    const Case cases[] = {
        {"", {0, 1, 2, 3}},  {"ALPHA", {0, 3}}, {"abc", {1, 2}},  // Values only
        {"a", {0, 1, 2, 3}},                                      // IDs and Values, each row once
        {"bet", {1, 3}},     {"red", {0}},      {"alphabets", {}}, {"d", {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(FilterRows(table, c.search), c.rows);
        // Among a list, only its rows are tested.
        EXPECT_EQ(FilterRows(table, c.search, {1, 3}), [&] {
            // The expected rows are those of the full answer that are also in the list {1, 3}:
            // "ALPHA" gives 0 and 3 in the table but only 3 here. An empty text gives the list
            // back whole.
            std::vector<int> among;
            for (const int row : c.rows)
                if (row == 1 || row == 3) among.push_back(row);
            return among;
        }());
    }
}

// Rows filtered one by one with ContainsNoCase, and find-next among them one by one.
std::vector<int> FilterRowsOneByOne(const StringTable& table, std::string_view search) {
    std::vector<int> rows;
    for (int row = 0; row < table.GetItemCount(); ++row)
        if (ContainsNoCase(search, table.PeekItemText(row, kId)) ||
            ContainsNoCase(search, table.PeekItemText(row, kValue)))
            rows.push_back(row);
    return rows;
}

std::int64_t FindRowAmongOneByOne(const StringTable& table, const std::vector<int>& rows, int column,
                                  std::string_view search, std::int64_t current, SearchDirection direction,
                                  std::int64_t count) {
    // This relies on rows being in rising order. Going down, the first hit past current is kept;
    // going up, each later hit replaces the one before, so the nearest remains. With hits in rows
    // 1, 4 and 6 and current 5, down gives 6 and up ends on 4.
    std::int64_t found = -1;
    for (const int row : rows) {
        const bool inReach = row < count && (direction == kDown ? row > current : row < current);
        if (!inReach || !ContainsNoCase(search, table.PeekItemText(row, column))) continue;
        if (direction == kUp || found < 0) found = row;
    }
    return found;
}

// A long table is scanned in parts side by side: the rows found are the same, in order.
TEST(FilterRowsTest, ALongTableGivesTheRowsOfTheRowByRowWalk) {
    StringTable table;
    // The needle is in 410 IDs and 397 Values, which share row 0 alone as 977 * 1009 is past the
    // end, and in four more Values at rows 99999, 199999, 299999 and 399999. That makes 810 rows,
    // the first and the last of the table among them.
    for (int row = 0; row < 400000; ++row) table.AppendRow(row % 977 == 0 ? "ID_NEEDLE" : "id_" + std::to_string(row));
    for (int row = 0; row < table.GetItemCount(); ++row)
        table.SetItemText(row, kValue, row % 1009 == 0 || row % 100000 == 99999 ? "a needle" : "hay");
    const std::vector<int> expected = FilterRowsOneByOne(table, "needle");
    ASSERT_GT(expected.size(), 700u);
    EXPECT_EQ(FilterRows(table, "needle"), expected);
    EXPECT_EQ(FilterRows(table, "").size(), 400000u);
}

// A long list is narrowed in pieces that threads take in turn: the rows found are the same, in
// order.
TEST(FilterRowsTest, ALongListNarrowsToTheRowsOfTheRowByRowWalk) {
    StringTable table;
    for (int row = 0; row < 300000; ++row) table.AppendRow(row % 977 == 0 ? "ID_NEEDLES" : "id_" + std::to_string(row));
    // "needles" is in 308 IDs and in the 198 Values at multiples of 1009 that are not multiples of
    // 3: 506 rows in all. The 100000 Values at multiples of 3 hold "needle" but not "needles", so
    // their rows are in the wide list and must drop out of the narrowed one unless the ID matches.
    for (int row = 0; row < table.GetItemCount(); ++row)
        table.SetItemText(row, kValue, row % 3 == 0 ? "a needle in the hay" : row % 1009 == 0 ? "NEEDLES" : "hay");
    const std::vector<int> wide = FilterRows(table, "needle");
    ASSERT_GT(wide.size(), 100000u);
    const std::vector<int> expected = FilterRowsOneByOne(table, "needles");
    ASSERT_GT(expected.size(), 500u);
    EXPECT_EQ(FilterRows(table, "needles", wide), expected);
}

TEST(FilterRowsTest, AgreesWithTheRowByRowWalkAndNarrows) {
    RandomTables random(21);
    for (int round = 0; round < 200; ++round) {
        const StringTable table = random.Table();
        const std::string shorter = random.Text(2);
        // longer begins with shorter, so a row that contains it contains shorter too, and
        // narrowing the wide list must give the same rows as filtering the table.
        const std::string longer = shorter + random.Text(2);
        const std::vector<int> wide = FilterRows(table, shorter);
        ASSERT_EQ(wide, FilterRowsOneByOne(table, shorter)) << "round " << round;
        ASSERT_EQ(FilterRows(table, longer, wide), FilterRowsOneByOne(table, longer)) << "round " << round;
        // A list of few rows far apart: their texts are scanned one by one.
        std::vector<int> sparse, expected;
        for (std::size_t i = 0; i < wide.size(); i += 13) sparse.push_back(wide[i]);
        // set_intersection needs both lists in rising order, which sparse keeps from wide. As
        // sparse has only one in 13 of the wide rows, it may lack rows that contain longer, so
        // just the rows in both lists are expected.
        std::ranges::set_intersection(sparse, FilterRowsOneByOne(table, longer), std::back_inserter(expected));
        ASSERT_EQ(FilterRows(table, longer, sparse), expected) << "round " << round;
        const std::int64_t count = table.GetItemCount() + static_cast<int>(random.Next() % 3) - 1;
        for (int search = 0; search < 10; ++search) {
            const std::string text = random.Text(3);
            const int column = static_cast<int>(random.Next() % 2);
            const SearchDirection direction = random.Next() % 2 == 0 ? kDown : kUp;
            const std::int64_t current = static_cast<std::int64_t>(random.Next() % (table.GetItemCount() + 3)) - 1;
            ASSERT_EQ(FindRowAmong(table, wide, column, text, current, direction, count),
                      FindRowAmongOneByOne(table, wide, column, text, current, direction, count))
                << "round " << round << ", " << testing::PrintToString(text) << " from " << current;
        }
    }
}

// GoogleTest makes these names part of the test names, so they must be unique and hold only
// letters, digits and underscores; a case name with spaces, as the SCOPED_TRACE cases have, would
// not do here.
INSTANTIATE_TEST_SUITE_P(Cases, FindRowTest, testing::ValuesIn(kFindRowCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace murvo
