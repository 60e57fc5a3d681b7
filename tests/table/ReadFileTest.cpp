// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReadFile.h"

#include <gtest/gtest.h>

#include <sstream>

#include "FileTestSupport.h"

namespace murvo {
namespace {

using namespace std::string_literals;
using test::fs::path;

// Checks that a file and a stream are both read back byte for byte, and that a path that cannot be
// read gives a status naming it and leaves the caller's string as it was.
TEST(ReadFileTest, ReadsWholeFilesAndNamesTheOnesItCannot) {
    test::TempFolder folder;
    // The s suffix keeps the leading NUL; a text-mode read on Windows would turn the CR LF into LF
    // and stop at 0x1A.
    const std::string bytes = "\0\r\n\x1a\xff"s + std::string(2 << 20, 'b');
    test::WriteBytes(folder / "data.bin", bytes);
    std::string read;
    ASSERT_TRUE(ReadWholeFile(folder / "data.bin", read).ok());
    EXPECT_EQ(read, bytes);

    std::istringstream in(bytes);
    std::string streamed;
    ASSERT_TRUE(ReadWholeStream(in, "standard input", streamed).ok());
    EXPECT_EQ(streamed, bytes);

    for (const path& unreadable : {folder / "missing.bin", folder.Path()}) {
        std::string untouched = "kept";
        const Status status = ReadWholeFile(unreadable, untouched);
        EXPECT_FALSE(status.ok());
        EXPECT_NE(status.message.find(unreadable.string()), std::string::npos) << status.message;
        EXPECT_EQ(untouched, "kept");
    }
}

}  // namespace
}  // namespace murvo
