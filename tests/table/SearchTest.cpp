#include "Search.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>

namespace murvo {
namespace {

using namespace std::string_literals;

TEST(SearchTest, ContainsNoCaseCases) {
    struct Case {
        std::string search;
        std::string cell;
        bool contains;
    };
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.search) + " in " + testing::PrintToString(c.cell));
        EXPECT_EQ(ContainsNoCase(c.search, c.cell), c.contains);
    }
}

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
    for (int round = 0; round < 50000; ++round) {
        const std::string search = randomText(4);
        const std::string cell = randomText(12);
        const bool expected = LowerAToZ(cell).find(LowerAToZ(search)) != std::string::npos;
        ASSERT_EQ(ContainsNoCase(search, cell), expected)
            << testing::PrintToString(search) << " in " << testing::PrintToString(cell);
    }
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
    std::int64_t current;
    std::string search;
    std::int64_t count;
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

INSTANTIATE_TEST_SUITE_P(Cases, FindRowTest, testing::ValuesIn(kFindRowCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace murvo
