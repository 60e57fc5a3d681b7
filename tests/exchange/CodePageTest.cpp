// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "CodePage.h"

namespace murvo::exchange {
namespace {

// Checks the conversion between single-byte code pages and UTF-8 in both directions. A CodePage is
// first opened by name, then ToUtf8 and FromUtf8 convert with it. AllBytes feeds the round trip,
// which proves only that nothing is lost; the samples after it pin down which character a byte
// stands for. The last tests cover refusals and the wording of their messages.
std::string AllBytes() {
    std::string bytes;
    // The counter is an int because an 8-bit one could never reach 256.
    for (int byte = 0; byte < 256; ++byte) bytes.push_back(static_cast<char>(byte));
    return bytes;
}

TEST(CodePageTest, EveryByteComesBackUnderEveryCodePage) {
    // An empty or shortened list would let the loop below pass while testing little or nothing.
    ASSERT_GE(CodePage::Names().size(), 20u);
    for (const std::string& name : CodePage::Names()) {
        SCOPED_TRACE(name);
        CodePage codePage;
        ASSERT_TRUE(CodePage::Open(name, codePage).ok());
        const std::string utf8 = codePage.ToUtf8(AllBytes());
        std::string bytes;
        std::string problem;
        // This can hold only if no two bytes of a code page share a character.
        ASSERT_TRUE(codePage.FromUtf8(utf8, bytes, problem)) << problem;
        EXPECT_EQ(bytes, AllBytes());
    }
}

TEST(CodePageTest, BytesReadAsTheCodePageShowsThem) {
    struct Case {
        const char* codePage;
        std::string bytes;
        std::string utf8;
    };
    const Case cases[] = {
        {"windows-1252", "\x80\xE9\xFF", "\u20AC\u00E9\u00FF"},
        // The five bytes windows-1252 leaves undefined stand for the code points of their value.
        {"windows-1252", "\x81\x8D\x8F\x90\x9D", "\u0081\u008D\u008F\u0090\u009D"},
        {"windows-1251", "\xC6\xE8", "\u0416\u0438"},
        {"WINDOWS-1250", "\x8A", "\u0160"},
        {"iso-8859-15", "\xA4", "\u20AC"},
        {"windows-1253", "\xD2", "\u00D2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        CodePage codePage;
        ASSERT_TRUE(CodePage::Open(c.codePage, codePage).ok());
        EXPECT_EQ(codePage.ToUtf8(c.bytes), c.utf8);
    }
}

TEST(CodePageTest, RefusesWhatTheCodePageCannotHold) {
    struct Case {
        const char* codePage;
        std::string utf8;
        std::string problem;
    };
    // Positions count from 1: "ok " fills bytes 1 to 3, so the cut-off sequence starts at byte 4.
    const Case cases[] = {
        {"windows-1252", "Zhuk \u0416", "the character \"\u0416\" (U+0416), which windows-1252 cannot hold"},
        {"windows-1251", "caf\u00E9", "the character \"\u00E9\" (U+00E9), which windows-1251 cannot hold"},
        {"windows-1252", "ok \xC3", "bytes that are not UTF-8 (at byte 4)"},
        {"windows-1252", "\U0001F600", "the character \"\U0001F600\" (U+1F600), which windows-1252 cannot hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        CodePage codePage;
        ASSERT_TRUE(CodePage::Open(c.codePage, codePage).ok());
        std::string bytes;
        std::string problem;
        EXPECT_FALSE(codePage.FromUtf8(c.utf8, bytes, problem));
        EXPECT_EQ(problem, c.problem);
    }
}

TEST(CodePageTest, AnUnknownNameIsRefusedWithTheKnownOnes) {
    CodePage codePage;
    const Status opened = CodePage::Open("utf-8", codePage);
    EXPECT_FALSE(opened.ok());
    // Searching backwards from position 0 can match only at the start, so this tests a prefix and
    // leaves the rest of the list open.
    EXPECT_EQ(opened.message.rfind("Unknown code page \"utf-8\"; the code pages are windows-1250, ", 0), 0u)
        << opened.message;
    // The refused name must not stick to the object.
    EXPECT_EQ(codePage.Name(), "windows-1252");
}

}  // namespace
}  // namespace murvo::exchange
