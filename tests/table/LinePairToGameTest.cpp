// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinePairToGame.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <random>
#include <sstream>

#include "FileTestSupport.h"
#include "GameTableFile.h"
#include "LinePairLoader.h"
#include "Parts.h"

namespace murvo {
namespace {

using namespace std::string_literals;

// What a conversion gives: its message (empty on success), the bytes written, and whether a
// line was left out.
struct Converted {
    std::string message;
    std::string bytes;
    bool linesLeftOut = false;

    bool operator==(const Converted&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Converted& converted) {
    return out << "message \"" << converted.message << "\", " << converted.bytes.size() << " bytes"
               << (converted.linesLeftOut ? ", lines left out" : "");
}

// The road through a loaded table, which the streaming one must match byte for byte.
Converted ThroughTable(const std::string& text) {
    Converted converted;
    StringTable table;
    Status status = LoadLinePairs(text, "in.txt", table, &converted.linesLeftOut);
    if (status.ok()) {
        std::ostringstream out;
        status = WriteGameTable(out, table, static_cast<std::uint32_t>(table.GetItemCount()), "out.bin");
        converted.bytes = out.str();
    }
    converted.message = status.message;
    return converted;
}

// `smallestPart` 0 measures in the parts a large text gets; a small one cuts even a short
// text into several parts.
Converted Streamed(const std::string& text, bool fromStream, std::size_t smallestPart = 0) {
    test::TempFolder folder;
    test::WriteBytes(folder / "in.txt", text);
    Converted converted;
    LinePairToGame converter = smallestPart == 0 ? LinePairToGame() : LinePairToGame(smallestPart);
    std::istringstream in(text);
    Status status = fromStream ? converter.Open(in, "in.txt") : converter.Open(folder / "in.txt", "in.txt");
    if (status.ok()) {
        converted.linesLeftOut = converter.LinesLeftOut();
        std::ostringstream out;
        status = converter.Write(out, "out.bin");
        converted.bytes = out.str();
        // A refusal comes before any byte.
        if (!status.ok()) {
            EXPECT_EQ(converted.bytes, "");
        }
    }
    converted.message = status.message;
    return converted;
}

struct Case {
    const char* name;
    std::string text;
};

// `count` entries whose lines end every few bytes, a CR LF falling on every byte of a block.
std::string ManyEntries(int count) {
    std::string ids;
    std::string values;
    for (int k = 0; k < count; ++k) {
        ids += "ID_" + std::to_string(k) + (k % 3 == 0 ? "\n" : "\r\n");
        values += "value" + std::string(static_cast<std::size_t>(k % 7), '\n') + std::to_string(k) + "\r\n";
    }
    return ids + values;
}

std::string LongText(std::size_t length) {
    std::string text;
    while (text.size() < length) text += "long text of many bytes ~1^";
    return text.substr(0, length);
}

TEST(LinePairToGameTest, WritesWhatTheTableRoadWritesAndRefusesWhatItRefuses) {
    std::mt19937 random(12);
    const Case cases[] = {
        {"the edge fixture", test::ReadBytes(MURVO_TEST_DATA "/MurvoEdges.txt")},
        {"an empty text", ""},
        {"one entry", "A\r\nvalue\r\n"},
        {"empty texts", "\r\n\r\n\r\n\r\n"},
        {"a Value with line feeds", "A\r\nB\r\nline\nbreak\n\r\n\n\r\n"},
        {"a line left out", "A\r\nB\r\nv\r\nw\r\nleft out"},
        {"no line end after the last Value", "A\r\nB\r\nv\r\nw"},
        {"a CR without LF after the last Value", "A\r\nv\r"},
        {"an ID line ended by LF alone", "A\nB\r\nv\r\nw\r\n"},
        {"a byte other than LF after a Value's CR", "A\r\nB\r\nvXw\rY"},
        {"two CRs after a Value", "A\r\nB\r\nv\r\rw\r\n"},
        {"a lone CR in an ID line", "A\rX\r\nvalue\r\n"},
        {"lone CRs in a later ID line", "A\r\nB\rC\rD\r\nv\r\nw\r\n"},
        {"a NUL in an ID", "A\0B\r\nvalue\r\n"s},
        {"a NUL in a Value", "A\r\nva\0lue\r\n"s},
        {"a NUL in the second ID", "A\r\nB\0\r\nv\r\nw\r\n"s},
        {"only CRs", "\r\r\r\r\r"},
        {"runs of CRs in the Values", "A\r\nB\r\nC\r\nD\r\n\r\r\r\nv\r\r\r\r\nw\n\r\r\r\r\r\nx\r\n"},
        {"a run of CRs across the ID lines' end", "A\r\nB\r\r\r\r\nv\r\nw\r\n"},
        {"line feeds only", "\n\n\n"},
        {"texts longer than a length byte",
         LongText(254) + "\r\n" + LongText(255) + "\r\n" + LongText(256) + "\r\n" + LongText(70000) + "\r\n"},
        {"random entries", test::LinePairText(test::RandomEntries(random, 3000))},
        {"many entries across the ends of the chunks a pass reads", ManyEntries(200000)},
        {"texts longer than the chunks a pass reads", LongText(3 << 20) + "\r\nB\r\n" + LongText(5 << 20) + "\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Converted expected = ThroughTable(c.text);
        EXPECT_EQ(Streamed(c.text, false), expected);
        EXPECT_EQ(Streamed(c.text, true), expected);
        for (const std::size_t smallestPart : {1, 2, 5, 64}) {
            SCOPED_TRACE("parts of at least " + std::to_string(smallestPart) + " bytes");
            EXPECT_EQ(Streamed(c.text, false, smallestPart), expected);
        }
    }
}

// The lengths kept per entry read back in order, the long ones among the short.
TEST(LinePairToGameTest, TextLengthsReadBackInOrder) {
    const std::uint64_t lengths[] = {0, 254, 255, 256, 1, 70000, std::uint64_t{1} << 33, 7};
    TextLengths kept;
    for (const std::uint64_t length : lengths) kept.Add(length);
    TextLengths::Reader reader(kept);
    for (const std::uint64_t length : lengths) EXPECT_EQ(reader.Next(), std::min<std::uint64_t>(length, 0xFFFFFFFFu));
}

// A file cut short by another process while it is mapped: the bytes past its new end read as
// zeros on every thread that reads them, where the system would end the program.
TEST(MappedFileTest, BytesPastTheNewEndOfAFileCutShortReadAsZeros) {
    constexpr std::size_t kSize = std::size_t{1} << 20;
    constexpr std::size_t kKept = 100;
    test::TempFolder folder;
    test::WriteBytes(folder / "text.txt", std::string(kSize, 'x'));
    MappedFile map;
    ASSERT_TRUE(map.Map(folder / "text.txt", "text.txt").ok());
    EXPECT_FALSE(map.Shrank());
    test::fs::resize_file(folder / "text.txt", kKept);

    constexpr std::size_t kParts = 4;
    std::vector<std::size_t> crosses(kParts, 0);
    InParts(kParts, [&](std::size_t part) {
        const volatile char* bytes = map.Bytes().data();
        for (std::size_t at = kSize * part / kParts; at < kSize * (part + 1) / kParts; ++at)
            crosses[part] += bytes[at] == 'x' ? 1 : 0;
    });
    EXPECT_EQ(crosses[0], kKept);
    for (std::size_t part = 1; part < kParts; ++part) EXPECT_EQ(crosses[part], 0u) << "part " << part;
    EXPECT_TRUE(map.Shrank());
}

// Only the mappings of MappedFile are kept alive: a SIGBUS anywhere else ends the program as
// the action before would have, the system's (killed by SIGBUS) or a sanitizer's (its report,
// then exit status 1).
TEST(MappedFileDeathTest, ABusErrorElsewhereStillEndsTheProgram) {
    test::TempFolder folder;
    test::WriteBytes(folder / "watched.txt", "watched");
    test::WriteBytes(folder / "other.txt", std::string(1 << 16, 'o'));
    const auto endedByBusError = [](int status) {
        return (WIFSIGNALED(status) && WTERMSIG(status) == SIGBUS) || (WIFEXITED(status) && WEXITSTATUS(status) == 1);
    };
    EXPECT_EXIT(
        {
            constexpr int kCannotSetUp = 3;
            MappedFile watched;
            if (!watched.Map(folder / "watched.txt", "watched.txt").ok()) std::_Exit(kCannotSetUp);
            const int fd = ::open((folder / "other.txt").c_str(), O_RDONLY);
            void* other = ::mmap(nullptr, 1 << 16, PROT_READ, MAP_PRIVATE, fd, 0);
            if (other == MAP_FAILED || ::ftruncate(::open((folder / "other.txt").c_str(), O_WRONLY), 0) != 0)
                std::_Exit(kCannotSetUp);
            std::_Exit(static_cast<const volatile char*>(other)[1 << 15]);
        },
        endedByBusError, "");
}

// The text cut short between its measuring and the write, at a page's end, so that the write
// goes on into pages the file no longer has: it stops, naming the text.
TEST(LinePairToGameTest, ATextCutShortBeforeTheWriteIsRefused) {
    std::string ids;
    std::string values;
    for (int k = 0; k < 100000; ++k) {
        ids += "ID_" + std::to_string(k) + "\r\n";
        values += "value " + std::to_string(k) + "\r\n";
    }
    test::TempFolder folder;
    test::WriteBytes(folder / "in.txt", ids + values);
    LinePairToGame converter;
    ASSERT_TRUE(converter.Open(folder / "in.txt", "in.txt").ok());
    test::fs::resize_file(folder / "in.txt", std::size_t{1} << 16);
    std::ostringstream out;
    EXPECT_EQ(converter.Write(out, "out.bin").message, "Cannot read in.txt: it changed while it was converted.");
}

}  // namespace
}  // namespace murvo
