// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileFormat.h"

#include <gtest/gtest.h>

#include "AsciiCase.h"

namespace murvo {
namespace {

// Checks two related rules: which form a file name's ending stands for, and which bytes fold to
// lower case when that ending is compared. Names without a known ending must give no form at all.
TEST(FileFormatTest, TheNameTellsTheFormOfAFile) {
    struct Case {
        const char* name;
        std::optional<FileFormat> format;
    };
    const Case cases[] = {
        {"MurvoEnglish.bin", FileFormat::kGame},
        {"/x/MURVO.BIN", FileFormat::kGame},
        {"a.bIn", FileFormat::kGame},
        {"list.txt", FileFormat::kText},
        {"LIST.TxT", FileFormat::kText},
        {".txt", FileFormat::kText},
        {"list.text", std::nullopt},
        {"listtxt", std::nullopt},
        {"bin", std::nullopt},
        {"a.bin.gz", std::nullopt},
        {"", std::nullopt},
        // Only A to Z fold: an accented capital is no letter of the extension.
        {"a.B\xcdN", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileFormatOfName(c.name), c.format);
    }
}

TEST(FileFormatTest, OnlyTheLettersAToZFold) {
    for (int c = 0; c < 256; ++c) {
        const bool upper = c >= 'A' && c <= 'Z';
        // 'A' is 65 and must give 65 + 32 = 97, while '[' at 91 stays 91.
        EXPECT_EQ(AsciiLower(static_cast<char>(c)), upper ? c + ('a' - 'A') : c) << c;
    }
    EXPECT_TRUE(EndsWithIgnoringCase("list.TXT", ".txt"));
    // The name is shorter than the ending, so the comparison must not reach back before its start.
    EXPECT_FALSE(EndsWithIgnoringCase("txt", ".txt"));
}

}  // namespace
}  // namespace murvo
