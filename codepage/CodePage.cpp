// SPDX-License-Identifier: GPL-3.0-or-later
#include "CodePage.h"

#include <unicode/ucnv.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "AsciiCase.h"

namespace murvo::exchange {

namespace {

// Converts between an 8-bit code page and UTF-8 through tables that are filled with ICU's help
// when a code page is built. Open matches the asked name against Names, which keeps the candidates
// below that ICU can open, and hands it to Build; Build decodes all 256 byte values and fills the
// tables. AppendUtf8 and FromUtf8 then work from those tables, without a converter. Build seeks a
// separate character for each byte, because FromUtf8 can undo AppendUtf8 only while no two bytes
// share one.
constexpr const char* kCandidates[] = {
    "windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1254", "windows-1255",
    "windows-1256", "windows-1257", "windows-1258", "iso-8859-1",   "iso-8859-2",   "iso-8859-3",
    "iso-8859-4",   "iso-8859-5",   "iso-8859-6",   "iso-8859-7",   "iso-8859-8",   "iso-8859-9",
    "iso-8859-10",  "iso-8859-11",  "iso-8859-13",  "iso-8859-14",  "iso-8859-15",  "iso-8859-16",
};

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// A converter that stops at a byte without a character, rather than putting in a substitute.
Converter OpenStrictConverter(const std::string& name) {
    UErrorCode error = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.c_str(), &error));
    // A converter whose characters can take more than one byte is refused, because the tables hold
    // one character per single byte.
    if (U_FAILURE(error) || ucnv_getMaxCharSize(converter.get()) != 1) return nullptr;
    ucnv_setFallback(converter.get(), false);
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    return U_FAILURE(error) ? nullptr : std::move(converter);
}

// The one character `byte` stands for, or none when the code page leaves it undefined.
bool DecodeByte(UConverter* converter, unsigned char byte, char32_t& character) {
    const char in = static_cast<char>(byte);
    UChar out[4];
    UErrorCode error = U_ZERO_ERROR;
    ucnv_reset(converter);
    const int32_t length = ucnv_toUChars(converter, out, 4, &in, 1, &error);
    if (U_FAILURE(error) || length < 1) return false;
    int32_t at = 0;
    UChar32 decoded;
    U16_NEXT(out, at, length, decoded);
    // Two code units pass only as a surrogate pair for one code point; a byte that gives several
    // characters counts as undefined, since the reverse table is keyed by one.
    if (at != length) return false;
    character = static_cast<char32_t>(decoded);
    return true;
}

std::string Utf8Of(char32_t character) {
    char bytes[4];
    int32_t length = 0;
    UBool failed = false;
    U8_APPEND(bytes, length, 4, static_cast<UChar32>(character), failed);
    return failed ? std::string() : std::string(bytes, static_cast<std::size_t>(length));
}

}  // namespace

std::string DescribeCharacter(char32_t character) {
    char number[16];
    std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(character));
    std::string described(1, '"');
    described += Utf8Of(character);
    described += "\" (";
    described += number;
    return described + ")";
}

CodePage::CodePage() { Build(kDefaultCodePage); }

const std::vector<std::string>& CodePage::Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> available;
        for (const char* name : kCandidates)
            if (OpenStrictConverter(name)) available.emplace_back(name);
        return available;
    }();
    return names;
}

Status CodePage::Open(std::string_view name, CodePage& codePage) {
    const std::vector<std::string>& names = Names();
    // Equal lengths turn the suffix test into a whole-name match, so WINDOWS-1252 finds
    // windows-1252 but 1252 does not. Build gets the listed spelling, which Name then returns.
    const auto known = std::find_if(names.begin(), names.end(), [&](const std::string& each) {
        return each.size() == name.size() && EndsWithIgnoringCase(each, name);
    });
    if (known == names.end()) {
        std::string list;
        for (const std::string& each : names) list += (list.empty() ? "" : ", ") + each;
        return Status::Fail("Unknown code page \"" + std::string(name) + "\"; the code pages are " + list + ".");
    }
    return codePage.Build(*known);
}

Status CodePage::Build(const std::string& name) {
    const Converter converter = OpenStrictConverter(name);
    if (!converter) return Status::Fail("The code page " + name + " cannot be loaded.");
    std::array<char32_t, 256> characters{};
    std::unordered_map<char32_t, unsigned char> bytes;
    // Bytes are taken in ascending order, so of two that decode to one character the lower keeps
    // it. An undefined 0xAE becomes U+00AE, or U+F7AE when U+00AE is already taken.
    for (unsigned byte = 0; byte < 256; ++byte) {
        char32_t character = byte;
        if (!DecodeByte(converter.get(), static_cast<unsigned char>(byte), character) || bytes.count(character) != 0)
            character = byte;
        // A byte whose stand-in another byte's character already took keeps a private one.
        if (bytes.count(character) != 0) character = 0xF700 + byte;
        characters[byte] = character;
        bytes[character] = static_cast<unsigned char>(byte);
    }
    // Members change only from here on, so a code page that fails to load leaves the object as it
    // was.
    name_ = name;
    byteOfCharacter_ = std::move(bytes);
    for (unsigned byte = 0; byte < 256; ++byte) utf8OfByte_[byte] = Utf8Of(characters[byte]);
    for (char32_t character = 0; character < 0x80; ++character) {
        const auto found = byteOfCharacter_.find(character);
        asciiByte_[character] = found != byteOfCharacter_.end() ? found->second : -1;
    }
    asciiKept_ = true;
    // One byte below 0x80 with another character is enough to turn off the eight-byte steps in
    // AppendUtf8.
    for (unsigned byte = 0; byte < 0x80; ++byte)
        asciiKept_ = asciiKept_ && utf8OfByte_[byte] == std::string(1, static_cast<char>(byte));
    return Status::Ok();
}

void CodePage::AppendUtf8(std::string_view bytes, std::string& utf8) const {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    // Start of the run not yet copied: bytes that are their own UTF-8 form are passed over, then
    // appended together when a different one comes or the text ends. For the windows-1252 bytes 63
    // 61 66 E9, the first three are appended at i = 3, then C3 A9 for E9, and nothing is left for
    // the last append.
    std::size_t plain = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (asciiKept_) {
            for (std::uint64_t word = 0; i + 8 <= bytes.size(); i += 8) {
                std::memcpy(&word, bytes.data() + i, 8);
                // The word at i holds a byte of 0x80 or more, so the byte at i goes through the
                // table and the next try starts one byte further on.
                if ((word & kHighBits) != 0) break;
            }
            if (i == bytes.size()) break;
        }
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        const std::string& character = utf8OfByte_[byte];
        if (character.size() == 1 && character[0] == bytes[i]) continue;
        utf8.append(bytes.data() + plain, i - plain);
        utf8 += character;
        plain = i + 1;
    }
    utf8.append(bytes.data() + plain, bytes.size() - plain);
}

std::string CodePage::ToUtf8(std::string_view bytes) const {
    std::string utf8;
    utf8.reserve(bytes.size());
    AppendUtf8(bytes, utf8);
    return utf8;
}

bool CodePage::FromUtf8(std::string_view utf8, std::string& bytes, std::string& problem) const {
    bytes.clear();
    bytes.reserve(utf8.size());
    const auto* text = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    int32_t at = 0;
    while (at < length) {
        if (text[at] < 0x80) {
            // Leaves the loop with at still on this character, which is how the check after the
            // loop knows to report it.
            if (asciiByte_[text[at]] < 0) break;
            bytes.push_back(static_cast<char>(asciiByte_[text[at++]]));
            continue;
        }
        // U8_NEXT moves at past a bad sequence, so the reported position comes from start, counted
        // from 1: for 61 62 FF it is byte 3.
        const int32_t start = at;
        UChar32 character;
        U8_NEXT(text, at, length, character);
        if (character < 0) {
            problem = "bytes that are not UTF-8 (at byte " + std::to_string(start + 1) + ")";
            return false;
        }
        const auto found = byteOfCharacter_.find(static_cast<char32_t>(character));
        if (found == byteOfCharacter_.end()) {
            problem = "the character " + DescribeCharacter(static_cast<char32_t>(character)) + ", which " + name_ +
                      " cannot hold";
            return false;
        }
        bytes.push_back(static_cast<char>(found->second));
    }
    if (at < length) {
        problem = "the character " + DescribeCharacter(text[at]) + ", which " + name_ + " cannot hold";
        return false;
    }
    return true;
}

}  // namespace murvo::exchange
