// SPDX-License-Identifier: GPL-3.0-or-later
#include "Pseudo.h"

#include <cctype>
#include <cmath>
#include <utility>

#include "CodePage.h"
#include "StringTable.h"

namespace murvo::exchange {

namespace {

// For each ASCII letter, its accented forms, the most readable first.
constexpr std::pair<char, const char*> kAccents[] = {
    {'a', "áàâäåãą"}, {'c', "çćč"},    {'e', "éèêëęě"},  {'i', "íìîï"},    {'n', "ñńň"},    {'o', "óòôöõøő"},
    {'s', "šśş"},     {'u', "úùûüůű"}, {'y', "ýÿ"},      {'z', "žźż"},     {'d', "ď"},      {'l', "ľł"},
    {'r', "ŕř"},      {'t', "ťţ"},     {'g', "ğ"},       {'A', "ÁÀÂÄÅÃĄ"}, {'C', "ÇĆČ"},    {'E', "ÉÈÊËĘĚ"},
    {'I', "ÍÌÎÏ"},    {'N', "ÑŃŇ"},    {'O', "ÓÒÔÖÕØŐ"}, {'S', "ŠŚŞ"},     {'U', "ÚÙÛÜŮŰ"}, {'Y', "ÝŸ"},
    {'Z', "ŽŹŻ"},     {'D', "Ď"},      {'L', "ĽŁ"},      {'R', "ŔŘ"},      {'T', "ŤŢ"},
};

// The UTF-8 characters of a short text, one at a time.
std::string NextCharacter(std::string_view text, std::size_t& at) {
    // The first byte is taken whatever it is, so `at` moves on by at least one and a caller's loop
    // ends; the continuation bytes (10xxxxxx) after it are then joined to it. For "á", C3 A1,
    // `end` goes from 1 to 2.
    std::size_t end = at + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    std::string character(text.substr(at, end - at));
    at = end;
    return character;
}

// A byte that the code page holds for a UTF-8 character, or -1.
int ByteOf(const CodePage& codePage, const std::string& utf8) {
    std::string bytes;
    std::string problem;
    // The cast keeps a byte such as 0xE1 at 225; as a signed char it would be negative and read as
    // no byte found.
    return codePage.FromUtf8(utf8, bytes, problem) && bytes.size() == 1 ? static_cast<unsigned char>(bytes[0]) : -1;
}

// The length of the tag text at `at` (<TextColor1>), or 0.
std::size_t TagTextAt(std::string_view value, std::size_t at) {
    if (value[at] != '<') return 0;
    const std::size_t close = value.find('>', at);
    // "<>" is no tag, and at most 39 characters may stand between the brackets. <TextColor1> has
    // its ">" 11 bytes on and gives the length 12.
    if (close == std::string_view::npos || close == at + 1 || close - at > 40) return 0;
    for (std::size_t i = at + 1; i < close; ++i)
        if (!std::isalnum(static_cast<unsigned char>(value[i]))) return 0;
    return close - at + 1;
}

}  // namespace

PseudoTranslator::PseudoTranslator(const CodePage& codePage, PseudoOptions options) : options_(options) {
    // The table starts as the identity, so that whatever gets no accent below comes out of
    // Translate as it went in.
    for (int byte = 0; byte < 256; ++byte) accented_[static_cast<std::size_t>(byte)] = static_cast<unsigned char>(byte);
    if (options_.accents) {
        for (const auto& [letter, forms] : kAccents) {
            const std::string_view all(forms);
            for (std::size_t at = 0; at < all.size();) {
                const int byte = ByteOf(codePage, NextCharacter(all, at));
                // NextCharacter has already moved `at` on, so the next form is tried; a letter
                // with no form in the code page keeps itself.
                if (byte < 0) continue;
                accented_[static_cast<unsigned char>(letter)] = static_cast<unsigned char>(byte);
                break;
            }
        }
    }
    if (const int dot = ByteOf(codePage, "\u00B7"); dot >= 0) padding_ = static_cast<char>(dot);
}

std::string PseudoTranslator::Translate(std::string_view value) const {
    if (value.empty()) return {};
    std::string text;
    text.reserve(value.size() * 2 + 2);
    text += '[';
    std::size_t shown = 0;
    for (std::size_t at = 0; at < value.size();) {
        const char byte = value[at];
        // Codes and tags are copied whole and not counted as shown, since an accent inside them
        // would change what they say. A "~" without a digit 1 to 9 after it is ordinary text.
        if (byte == '~' && at + 1 < value.size() && value[at + 1] >= '1' && value[at + 1] <= '9') {
            text.append(value.substr(at, 2));
            at += 2;
        } else if (byte == '^' || byte == '\n') {
            text += byte;
            ++at;
        } else if (const std::size_t tag = TagTextAt(value, at); tag != 0) {
            text.append(value.substr(at, tag));
            at += tag;
        } else {
            text += static_cast<char>(accented_[static_cast<unsigned char>(byte)]);
            ++shown;
            ++at;
        }
    }
    // The brackets are not counted. Four shown characters at 1.3 want ceil(5.2) = 6, so two
    // padding characters follow.
    const auto wanted = static_cast<std::size_t>(std::ceil(static_cast<double>(shown) * options_.expand));
    // The test also keeps the unsigned subtraction from wrapping when `expand` is below 1.
    if (wanted > shown) text.append(wanted - shown, padding_);
    text += ']';
    return text;
}

// A second run would bracket and pad the already changed Values again.
void PseudoTranslator::TranslateValues(StringTable& table) const {
    for (int row = 0; row < table.GetItemCount(); ++row)
        table.SetItemText(row, StringTable::kValueColumn,
                          Translate(table.PeekItemText(row, StringTable::kValueColumn)));
}

}  // namespace murvo::exchange
