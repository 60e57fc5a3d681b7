// SPDX-License-Identifier: GPL-3.0-or-later
#include "GameText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace murvo {

void PrintTo(const GameTextRun& run, std::ostream* out) {
    if (run.kind == GameTextRun::Kind::LineBreak) *out << "break";
    else *out << "colour " << run.colour << " " << testing::PrintToString(std::string(run.text));
}

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;
using Kind = GameTextRun::Kind;

GameTextRun Text(int colour, std::string_view text) { return {Kind::Text, colour, text}; }
const GameTextRun kBreak{Kind::LineBreak, 0, {}};

struct Case {
    std::string value;
    std::size_t maxBytes;
    std::vector<GameTextRun> runs;
    bool cut;
};

TEST(GameTextTest, RunsOfColourAndLineBreaks) {
    constexpr std::size_t kAll = std::string_view::npos;
    const Case cases[] = {
        {"", kAll, {}, false},
        {"plain words", kAll, {Text(0, "plain words")}, false},
        {"Hi^~1X", kAll, {Text(0, "Hi"), kBreak, Text(1, "X")}, false},
        {"a\nb", kAll, {Text(0, "a"), kBreak, Text(0, "b")}, false},
        {"^\n^", kAll, {kBreak, kBreak, kBreak}, false},
        // A colour lasts across line breaks until the next colour code.
        {"~3a^b\nc~2d", kAll, {Text(3, "a"), kBreak, Text(3, "b"), kBreak, Text(3, "c"), Text(2, "d")}, false},
        {"~9x~1~2y", kAll, {Text(9, "x"), Text(2, "y")}, false},
        // "~0", a tilde before anything but 1 to 9, and a last tilde are text.
        {"~1Red~0", kAll, {Text(1, "Red~0")}, false},
        {"~~2x", kAll, {Text(0, "~"), Text(2, "x")}, false},
        {"~a~10", kAll, {Text(0, "~a"), Text(1, "0")}, false},
        {"end~", kAll, {Text(0, "end~")}, false},
        {"~5", kAll, {}, false},
        // A carriage return is text; only its line feed breaks the line.
        {"a\r\nb", kAll, {Text(0, "a\r"), kBreak, Text(0, "b")}, false},
        {"<TextColor1>x", kAll, {Text(0, "<TextColor1>x")}, false},
        {"\xE9t\xE9\0~4\xFF"s, kAll, {Text(0, "\xE9t\xE9\0"sv), Text(4, "\xFF")}, false},
        // The first bytes only; a code that begins inside them is taken whole.
        {"abcdef", 3, {Text(0, "abc")}, true},
        {"abc", 3, {Text(0, "abc")}, false},
        {"ab~1cd", 3, {Text(0, "ab")}, true},
        {"ab~1", 3, {Text(0, "ab")}, false},
        {"ab^cd", 3, {Text(0, "ab"), kBreak}, true},
        {"ab", 0, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(c.value) << ", at most " << c.maxBytes);
        const GameText shown = GameTextRuns(c.value, c.maxBytes);
        EXPECT_EQ(shown.runs, c.runs);
        EXPECT_EQ(shown.cut, c.cut);
    }
}

}  // namespace
}  // namespace murvo
