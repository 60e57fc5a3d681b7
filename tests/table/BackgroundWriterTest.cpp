// SPDX-License-Identifier: GPL-3.0-or-later
#include "BackgroundWriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>

namespace murvo {
namespace {

// Bytes that show any block out of order or left out.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    // Steps by 30 or 31 from byte to byte, since 7919 / 256 is about 30.9: the first three are 0,
    // 30 and 61. The cast keeps the low eight bits.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919) >> 8);
    return bytes;
}

// Takes `room` bytes, then fails as a full disk does.
class FullAfter : public std::streambuf {
public:
    explicit FullAfter(std::size_t room) : room_(room) {}

protected:
    std::streamsize xsputn(const char*, std::streamsize count) override {
        // A write that does not fit is refused whole and uses up no room; the short count makes
        // the stream above set its bad bit.
        if (static_cast<std::size_t>(count) > room_) {
            errno = ENOSPC;
            return 0;
        }
        room_ -= static_cast<std::size_t>(count);
        return count;
    }
    // A single byte is only counted, so the null pointer is never read.
    int_type overflow(int_type byte) override { return xsputn(nullptr, 1) == 1 ? byte : traits_type::eof(); }

private:
    std::size_t room_;
};

TEST(BackgroundWriterTest, HandsOnEveryByteInOrderThroughManyBlocks) {
    // Comes to 3670029 bytes: 36 writes of 100000 and a last one of 70029.
    const std::string bytes = Pattern((std::size_t{7} << 20) / 2 + 13);
    std::ostringstream out;
    {
        BackgroundWriter background(out);
        std::ostream blocks(&background);
        for (std::size_t at = 0; at < bytes.size(); at += 100000)
            blocks.write(bytes.data() + at,
                         static_cast<std::streamsize>(std::min<std::size_t>(100000, bytes.size() - at)));
        blocks.put('!');
        ASSERT_TRUE(blocks.flush());
    }
    EXPECT_EQ(out.str(), bytes + "!");
}

TEST(BackgroundWriterTest, AFailedWriteShowsWhenFlushedWithTheSystemsReason) {
    FullAfter full(std::size_t{3} << 19);
    std::ostream out(&full);
    BackgroundWriter background(out);
    std::ostream blocks(&background);
    const std::string bytes = Pattern(std::size_t{5} << 20);
    blocks.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Cleared after the write, so the ENOSPC checked below must have been set during the flush.
    errno = 0;
    EXPECT_FALSE(blocks.flush());
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_FALSE(out.good());
}

}  // namespace
}  // namespace murvo
