// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 8-bit code page a game's texts are written in, and the conversion of its bytes to the
// UTF-8 of the exchange files and back.
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Status.h"

namespace murvo::exchange {

inline constexpr const char* kDefaultCodePage = "windows-1252";

class CodePage {
public:
    // windows-1252 until Open chooses another.
    CodePage();

    // The names Open takes: windows-1250 to windows-1258 and the ISO 8859 parts that this
    // system's ICU holds.
    static const std::vector<std::string>& Names();
    // The code page called `name` (in any case); a refusal names the ones there are.
    static Status Open(std::string_view name, CodePage& codePage);

    const std::string& Name() const { return name_; }

    // Every byte has a character: one the code page leaves undefined stands for the code point
    // of the same value, so that every byte string comes back unchanged.
    void AppendUtf8(std::string_view bytes, std::string& utf8) const;
    std::string ToUtf8(std::string_view bytes) const;

    // The bytes of a UTF-8 text; false when it is not UTF-8 or holds a character this code page
    // cannot hold, and `problem` says which ("the character "Ж" (U+0416), which windows-1252
    // cannot hold").
    bool FromUtf8(std::string_view utf8, std::string& bytes, std::string& problem) const;

private:
    Status Build(const std::string& name);

    std::string name_;
    std::array<std::string, 256> utf8OfByte_;
    std::unordered_map<char32_t, unsigned char> byteOfCharacter_;
    // The byte of each ASCII character, -1 for one the code page cannot hold.
    std::array<int, 128> asciiByte_{};
    // Whether every byte below 0x80 stands for the ASCII character of its value, so that runs
    // of them are copied without a look at each.
    bool asciiKept_ = false;
};

// A code point as the user reads it: the character and its number, `"Ж" (U+0416)`.
std::string DescribeCharacter(char32_t character);

}  // namespace murvo::exchange
