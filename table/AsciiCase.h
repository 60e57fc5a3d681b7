// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ASCII case folding: only the letters A to Z fold, every other byte stays as it is, so that
// texts in any 8-bit code page compare alike wherever the program compares names or texts.
#include <array>
#include <string_view>

namespace murvo {

inline constexpr std::array<unsigned char, 256> kAsciiLower = [] {
    std::array<unsigned char, 256> fold{};
    for (int c = 0; c < 256; ++c) fold[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return fold;
}();

// The byte with A-Z turned into a-z.
constexpr unsigned char AsciiLower(char c) { return kAsciiLower[static_cast<unsigned char>(c)]; }

// True when `text` ends in `suffix`, A-Z and a-z compared alike.
constexpr bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    const std::string_view tail = text.substr(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (AsciiLower(tail[i]) != AsciiLower(suffix[i])) return false;
    return true;
}

}  // namespace murvo
