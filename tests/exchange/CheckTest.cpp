// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExchangeTestSupport.h"
#include "TableCheck.h"

namespace murvo::exchange {
namespace {

// Runs CheckTranslation on small tables built in memory and compares its problems, flattened to
// strings, with exact lists. Lines writes a problem as severity, ID and text, and since whole
// vectors are compared, the order of the problems counts as much as their wording. Row numbers and
// the error and warning totals are not in those strings, so the tests look at them separately. The
// cases go from one pair of texts, through pairing by ID, to a table of 200000 rows.
std::vector<std::string> Lines(const CheckResult& result) {
    std::vector<std::string> lines;
    for (const CheckProblem& problem : result.problems)
        lines.push_back(std::string(problem.severity == Severity::kError ? "error " : "warning ") + problem.id + ": " +
                        problem.text);
    return lines;
}

TEST(CheckTest, FindsWhatDiffersBetweenASourceAndItsTranslation) {
    struct Case {
        std::string source;
        std::string translation;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"~1Red~2 and ~1", "~2Rot~1 und ~1", {}},
        {"~1Red", "Rot", {"error X: colour codes differ: ~1 in the source, none in the translation"}},
        {"~1Red~1", "~1Rot~2", {"error X: colour codes differ: ~1 ~1 in the source, ~1 ~2 in the translation"}},
        {"a^b", "ab", {"error X: ^ count differs: 1 in the source, 0 in the translation"}},
        {"a\nb", "a b", {"error X: line feed count differs: 1 in the source, 0 in the translation"}},
        {"Red colour", "<TextColor1>Rot", {"error X: tag text left unconverted in the translation"}},
        {"a < b", "a < b", {}},
        {"Some red text", "<textcolor3>Rot", {"warning X: tag text that is not a tag: <textcolor3>"}},
        {"Some red text", "<TextColor10>Rot", {"warning X: tag text that is not a tag: <TextColor10>"}},
        {"line one^line two", "a<AsciiNewline>b^", {"warning X: tag text that is not a tag: <AsciiNewline>"}},
        {"bold text here", "<b>fett</b>", {"warning X: tag text that is not a tag: <b>"}},
        {"a <3 b > c, x y z", "a <3 b > c, x<y>", {"warning X: tag text that is not a tag: <y>"}},
        {"Sale", "50~ off", {"error X: ~ not followed by a colour digit 1-9"}},
        {"~0", "~0", {"error X: ~ not followed by a colour digit 1-9"}},
        {"Hello", "", {"error X: empty translation of a non-empty source"}},
        {"", "", {}},
        {"Hi", "Hallo Welt", {"warning X: translation 5 times as long as its source (limit 2)"}},
        {"Hello", "Hallo!", {}},
    };
    CheckOptions options;
    // With a limit of 2, "Hi" to "Hallo Welt" is 2 against 10 characters, 5 times as long, and is
    // reported; "Hello" to "Hallo!" is 5 against 6 and is not. The sources of the tag cases are
    // long enough to keep this warning out of their lists, which a new case must see to as well.
    options.maxGrowth = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + " / " + c.translation);
        // One row under the same ID on both sides makes the two texts a pair, so no missing or
        // duplicate entry can add to the list.
        const CheckResult result =
            CheckTranslation(test::TableOf({{"X", c.source}}), test::TableOf({{"X", c.translation}}), options);
        EXPECT_EQ(Lines(result), c.expected);
        EXPECT_EQ(result.errors + result.warnings, c.expected.size());
    }
}

TEST(CheckTest, PairsEntriesByIdAndOccurrence) {
    // The first B pairs with B1; the source's second B finds no second occurrence and is reported
    // missing, like C.
    const StringTable source = test::TableOf({{"A", "a"}, {"B", "b1"}, {"B", "b2"}, {"C", "c"}});
    const StringTable translation = test::TableOf({{"D", "d"}, {"B", "B1"}, {"A", "A"}});
    const CheckResult result = CheckTranslation(source, translation, {});
    EXPECT_EQ(Lines(result), (std::vector<std::string>{
                                 "error B: missing from the translation",
                                 "error C: missing from the translation",
                                 "warning D: not in the source",
                                 "warning B: duplicate ID: 2 entries in the source",
                             }));
    EXPECT_EQ(result.errors, 2u);
    EXPECT_EQ(result.warnings, 2u);
    // Problem 2 is D, which lies in row 0 of the translation. A missing entry such as problem 0
    // has no row there, hence -1.
    EXPECT_EQ(result.problems[2].translationRow, 0);
    EXPECT_EQ(result.problems[0].translationRow, -1);
}

TEST(CheckTest, TablesWithTheSameIdsPairRowByRow) {
    const StringTable source = test::TableOf({{"A", "~1a"}, {"A", "b"}});
    const StringTable translation = test::TableOf({{"A", "~1x"}, {"A", "~1y"}});
    // Row 0 has ~1 on both sides and passes; row 1 has it only in the translation. The repeated ID
    // is still warned about, although the rows pair.
    EXPECT_EQ(Lines(CheckTranslation(source, translation, {})),
              (std::vector<std::string>{"error A: colour codes differ: none in the source, ~1 in the translation",
                                        "warning A: duplicate ID: 2 entries in the source"}));
}

// Large tables are compared in parts on several threads; the problems still come in row order.
TEST(CheckTest, ALargeTableListsItsProblemsInRowOrder) {
    test::Entries source;
    for (int row = 0; row < 200000; ++row) source.emplace_back("ID" + std::to_string(row), "~1text^");
    test::Entries translation = source;
    // One row near the start, one inside and the very last, so the problems lie far apart.
    for (const int row : {7, 123456, 199999}) translation[static_cast<std::size_t>(row)].second = "~1text";
    const std::vector<std::string> expected = {
        "error ID7: ^ count differs: 1 in the source, 0 in the translation",
        "error ID123456: ^ count differs: 1 in the source, 0 in the translation",
        "error ID199999: ^ count differs: 1 in the source, 0 in the translation"};
    EXPECT_EQ(Lines(CheckTranslation(test::TableOf(source), test::TableOf(translation), {})), expected);
    // The swapped rows have equal texts but different IDs, so the two tables no longer list their
    // IDs in the same order. Pairing by position would now go wrong, yet the same three problems
    // must come out.
    std::swap(translation[0], translation[1]);
    EXPECT_EQ(Lines(CheckTranslation(test::TableOf(source), test::TableOf(translation), {})), expected);
}

}  // namespace
}  // namespace murvo::exchange
