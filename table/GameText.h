// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the game shows a Value: its text in runs of one colour, broken into lines. Line feeds and
// "^" break the line; "~1" to "~9" set the colour of the text after them, across line breaks,
// until the next colour code. Text starts in the game's normal colour, 0. Every other byte is
// text, "~0" and a tilde before anything but a digit 1 to 9 included.
#include <cstddef>
#include <string_view>
#include <vector>

namespace murvo {

struct GameTextRun {
    enum class Kind { Text, LineBreak };
    Kind kind = Kind::Text;
    // The colour of a text: 0 the game's normal colour, 1 to 9 the colour of "~1" to "~9".
    int colour = 0;
    // The bytes of a text, inside the Value; a line break has none.
    std::string_view text;

    friend bool operator==(const GameTextRun&, const GameTextRun&) = default;
};

struct GameText {
    std::vector<GameTextRun> runs;
    // The Value goes on past the runs.
    bool cut = false;
};

// The runs of the Value's first `maxBytes` bytes; a code that begins inside them is taken whole.
GameText GameTextRuns(std::string_view value, std::size_t maxBytes = std::string_view::npos);

}  // namespace murvo
