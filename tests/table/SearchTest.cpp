#include "Search.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace murvo
