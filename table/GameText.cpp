// SPDX-License-Identifier: GPL-3.0-or-later
#include "GameText.h"

namespace murvo {

namespace {

bool IsLineBreak(char byte) { return byte == '\n' || byte == '^'; }

// The colour that a code at `pos` sets, or 0 when no colour code stands there.
int ColourCodeAt(std::string_view value, std::size_t pos) {
    // The digit is sought in the whole Value, not just within the caller's byte limit. A tilde
    // that is the very last byte is plain text.
    if (value[pos] != '~' || pos + 1 >= value.size()) return 0;
    const char digit = value[pos + 1];
    return digit >= '1' && digit <= '9' ? digit - '0' : 0;
}

}  // namespace

GameText GameTextRuns(std::string_view value, std::size_t maxBytes) {
    GameText shown;
    const std::size_t end = value.size() < maxBytes ? value.size() : maxBytes;
    int colour = 0;
    std::size_t textStart = 0;
    std::size_t pos = 0;
    // Empty stretches make no run, so "~1~2a" gives a single run, "a" in colour 2.
    const auto endText = [&] {
        if (pos > textStart)
            shown.runs.push_back({GameTextRun::Kind::Text, colour, value.substr(textStart, pos - textStart)});
    };
    while (pos < end) {
        if (IsLineBreak(value[pos])) {
            endText();
            shown.runs.push_back({GameTextRun::Kind::LineBreak, 0, {}});
            textStart = ++pos;
        } else if (const int code = ColourCodeAt(value, pos); code != 0) {
            // The text so far must be closed before the colour changes, or it would take the new
            // one.
            endText();
            colour = code;
            pos += 2;
            textStart = pos;
        } else {
            ++pos;
        }
    }
    endText();
    // A code may carry pos past end: "~2" with maxBytes 1 stops at 2, so nothing is cut.
    shown.cut = pos < value.size();
    return shown;
}

}  // namespace murvo
