// SPDX-License-Identifier: GPL-3.0-or-later
#include "TableProblems.h"

#include <gtest/gtest.h>

#include <string>

namespace murvo {
namespace {

using namespace std::string_literals;

// One entry after a plain one, so that the row checked is not the first; `why` is the end of its
// sentence, or nullptr when it has no problem.
struct ProblemCase {
    const char* name;
    std::string id;
    std::string value;
    // The form the rows came from changes the sentence: for a lone CR in an ID read from text, it
    // adds that every later entry is shifted.
    FileFormat readFrom;
    const char* why;
};

// GoogleTest finds this function by the argument's type and prints the short name instead of the
// raw bytes of the case.
void PrintTo(const ProblemCase& c, std::ostream* out) { *out << c.name; }

// In the NUL cases the byte stands at index 0, 7, 8 or 18 of the ID, which covers both ends of the
// first eight bytes, the start of the next eight, and a tail behind two full groups. Control bytes
// other than NUL, CR and line feed, and high bytes, must raise no problem. The s suffix keeps what
// follows a NUL.
const ProblemCase kCases[] = {
    {"Plain", "PLAIN_ID_0001", "a value", FileFormat::kGame, nullptr},
    {"BytesJustAboveCrAndHigh", "ID\x0e\x0e\x0e\x0e\x0e\xff\x80\x7f\x0e", "v", FileFormat::kGame, nullptr},
    {"OtherControlByteInId", "ABCDEFGH\x01", "v", FileFormat::kGame, nullptr},
    {"NulFirst", "\0ABCDEFGHIJK"s, "v", FileFormat::kGame,
     "it cannot be saved as a game file: its ID holds a NUL byte."},
    {"NulLastOfFirstWord", "ABCDEFG\0IJK"s, "v", FileFormat::kGame,
     "it cannot be saved as a game file: its ID holds a NUL byte."},
    {"NulFirstOfSecondWord", "ABCDEFGH\0JK"s, "v", FileFormat::kGame,
     "it cannot be saved as a game file: its ID holds a NUL byte."},
    {"NulInTail", "ABCDEFGHIJKLMNOPQR\0"s, "v", FileFormat::kGame,
     "it cannot be saved as a game file: its ID holds a NUL byte."},
    {"LineFeedInSecondWord", "ABCDEFGHI\nKLMNOP", "v", FileFormat::kGame,
     "it can be saved neither as text nor as a game file: its ID holds a line feed."},
    {"LoneCrFromText", "ABCDEFGHIJ\rL", "v", FileFormat::kText,
     "its ID line holds a lone CR byte, counted as a line end, so every later entry is shifted; it can be "
     "saved neither as text nor as a game file."},
    {"CrInValue", "ID", "one\rtwo", FileFormat::kGame,
     "it can be saved neither as text nor as a game file: its Value holds a CR byte."},
};

class TableProblemsTest : public testing::TestWithParam<ProblemCase> {};

TEST_P(TableProblemsTest, NamesWhatKeepsTheEntryFromBeingSaved) {
    const ProblemCase& c = GetParam();
    StringTable table;
    table.AppendRow("FIRST", "first value");
    table.AppendRow(c.id, c.value);
    // The false means that no lines were left out, so only entries can add to the total; the large
    // table passes true and expects one problem more.
    const TableProblems problems = FindTableProblems(table, 2, c.readFrom, false, "t.bin", 10);
    if (c.why == nullptr) {
        EXPECT_EQ(problems.total, 0u);
        return;
    }
    ASSERT_EQ(problems.total, 1u);
    const std::string& sentence = problems.listed.at(0);
    const std::string why = c.why;
    // Without this check a sentence shorter than the expected ending would make the unsigned
    // subtraction wrap round, and substr would throw.
    ASSERT_GE(sentence.size(), why.size());
    EXPECT_EQ(sentence.substr(sentence.size() - why.size()), why) << sentence;
}

// The same entry deep in a table large enough to be looked at in parts side by side.
TEST_P(TableProblemsTest, NamesTheSameEntryInALargeTable) {
    const ProblemCase& c = GetParam();
    constexpr std::uint32_t kRows = 300000;
    constexpr std::uint32_t kEntry = 250000;
    StringTable table;
    for (std::uint32_t row = 0; row < kRows; ++row) {
        if (row == kEntry) table.AppendRow(c.id, c.value);
        else table.AppendRow("ROW_" + std::to_string(row), "value");
    }
    const TableProblems problems = FindTableProblems(table, kRows, c.readFrom, true, "t.bin", 10);
    // The lines left out always count as one problem here, listed last, and a bad entry makes it
    // two.
    ASSERT_EQ(problems.total, c.why == nullptr ? 1u : 2u);
    EXPECT_EQ(problems.listed.back(), LinesLeftOutProblem("t.bin"));
    if (c.why == nullptr) return;
    const std::string& sentence = problems.listed.at(0);
    // Rows count from 0 and entries from 1, so row 250000 is named as entry 250001. Searching with
    // position 0 accepts a match only at the very start.
    EXPECT_EQ(sentence.rfind("entry " + std::to_string(kEntry + 1) + " ", 0), 0u) << sentence;
    const std::string why = c.why;
    ASSERT_GE(sentence.size(), why.size());
    EXPECT_EQ(sentence.substr(sentence.size() - why.size()), why) << sentence;
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Entries, TableProblemsTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ProblemCase>& info) { return info.param.name; });

}  // namespace
}  // namespace murvo
