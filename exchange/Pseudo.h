// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A pseudo-translation: every Value made visibly foreign, so that a tester sees in the game
// which texts come from the table and which would overflow their room.
#include <array>
#include <string>
#include <string_view>

namespace murvo {
class StringTable;
}

namespace murvo::exchange {

class CodePage;

struct PseudoOptions {
    // The text is padded to this many times its length, for the room a translation takes.
    double expand = 1.3;
    // Letters become accented forms of themselves that the code page holds.
    bool accents = false;
};

class PseudoTranslator {
public:
    PseudoTranslator(const CodePage& codePage, PseudoOptions options);

    // "[Ţĥé ŝŵöŕð··]" for "The sword": control codes (~1..~9, ^, line feeds) and tag text as
    // they were, an empty Value left empty.
    std::string Translate(std::string_view value) const;
    // Every Value of the table, in place.
    void TranslateValues(StringTable& table) const;

private:
    PseudoOptions options_;
    std::array<unsigned char, 256> accented_{};
    char padding_ = '.';
};

}  // namespace murvo::exchange
