// SPDX-License-Identifier: GPL-3.0-or-later
#include "GameTableFile.h"

#include <gtest/gtest.h>

#include <sstream>

#include "FileTestSupport.h"
#include "LinePairFile.h"

namespace murvo {
namespace {

using test::Entries;
using test::GameBytes;
using test::LinePairText;

// Holds the reader, the converter and the writer of game files against one another. Hand-built
// bytes go through a stream of known size, a stream of unknown size, a view of memory and a file
// on disk, with the stream of known size as the yardstick for the others. A converter is opened
// first, and its entries are read or its line pairs written only if Open succeeded. The two case
// tables are shared by several tests, so a case added there must hold for each of these ways. The
// writer's own output supplies the large and random inputs.
const std::string kName = "MurvoTest.bin";

// Reads game file bytes from a stream, of known size or, as from a pipe, of unknown size.
Status Read(const std::string& bytes, Entries& entries, GameTableHeader* header = nullptr, bool sizeKnown = true) {
    std::istringstream in(bytes);
    GameFileConverter converter;
    StringTable table;
    Status read = converter.Open(in, sizeKnown ? std::optional<std::uint64_t>(bytes.size()) : std::nullopt, kName);
    // Asked for even if Open failed, since HasHeader tells on its own whether there is a header to
    // copy.
    if (header != nullptr && converter.HasHeader()) *header = converter.Header();
    if (read.ok()) read = converter.ReadEntries(table);
    // Taken after a failure as well, so the caller sees any rows that were read before the fault.
    entries = test::EntriesOf(table);
    return read;
}

// The same as line-pair text.
Status Convert(const std::string& bytes, std::string& text, bool sizeKnown = true) {
    std::istringstream in(bytes);
    GameFileConverter converter;
    std::ostringstream out;
    Status converted = converter.Open(in, sizeKnown ? std::optional<std::uint64_t>(bytes.size()) : std::nullopt, kName);
    if (converted.ok()) converted = converter.WriteLinePairs(out, "work.txt");
    // Handed out on failure too, and may then hold the lines written before the fault.
    text = out.str();
    return converted;
}

// Gives the bytes the writer makes of the entries. A refusal is recorded with EXPECT, because the
// ASSERT macros return without a value and cannot stand in a function that has a result.
std::string Canonical(const Entries& entries) {
    const StringTable table = test::TableOf(entries);
    std::ostringstream out;
    EXPECT_TRUE(WriteGameTable(out, table, static_cast<std::uint32_t>(entries.size()), kName).ok());
    return out.str();
}

using namespace std::string_literals;

// The file is kept in its parts, not as finished bytes, so that a test can add trailing bytes
// before joining them.
struct ReadCase {
    const char* name;
    GameBytes file;
    Entries expected;
};

// A slot runs from its entry's offset to that of the next entry, the last one to the end of the
// block, and the first always starts at 0. An ID ends at the first NUL in its slot, whereas a
// Value loses only the NUL that closes its slot. With Value offsets 0 and 0 over the block "v\0",
// entry 1 has the slot from 0 to 0 and is empty, and entry 2 has the slot from 0 to 2 and is "v".
const ReadCase kReadCases[] = {
    {"no entries, an empty file after the header", GameBytes::Consistent({}, "", ""), {}},
    {"one entry takes each whole block", GameBytes::Consistent({{0, 0}}, "ABC\0"s, "hello\0"s), {{"ABC", "hello"}}},
    {"the first record's offsets are ignored",
     GameBytes::Consistent({{7, 99}, {2, 3}}, "A\0B\0"s, "xy\0z\0"s),
     {{"A", "xy"}, {"B", "z"}}},
    {"an ID slot ends at its first NUL",
     GameBytes::Consistent({{0, 0}, {4, 1}}, "AB\0\0C\0"s, "\0\0"s),
     {{"AB", ""}, {"C", ""}}},
    {"a Value of one NUL is empty", GameBytes::Consistent({{0, 0}}, "K\0"s, "\0"s), {{"K", ""}}},
    {"line feeds stay inside a Value", GameBytes::Consistent({{0, 0}}, "K\0"s, "one\ntwo\n\0"s), {{"K", "one\ntwo\n"}}},
    {"offsets 0, 4, 10 in a 13-byte ID block give slots of 4, 6 and 3",
     GameBytes::Consistent({{0, 0}, {4, 2}, {10, 4}}, "ABC\0DEFGH\0IJ\0"s, "x\0y\0z\0"s),
     {{"ABC", "x"}, {"DEFGH", "y"}, {"IJ", "z"}}},
    {"an ID slot without NUL is all ID",
     GameBytes::Consistent({{0, 0}, {2, 2}}, "A\0XY"s, "1\0002\0"s),
     {{"A", "1"}, {"XY", "2"}}},
    {"a Value slot of length 0 is empty",
     GameBytes::Consistent({{0, 0}, {2, 0}}, "A\0B\0"s, "v\0"s),
     {{"A", ""}, {"B", "v"}}},
    {"NULs inside a Value are kept", GameBytes::Consistent({{0, 0}}, "A\0"s, "a\0b\0"s), {{"A", "a\0b"s}}},
    {"bytes after an ID's NUL are ignored, line ends too",
     GameBytes::Consistent({{0, 0}}, "A\0\r\n\0"s, "v\0"s),
     {{"A", "v"}}},
    {"accented bytes pass unchanged",
     GameBytes::Consistent({{0, 0}}, "CAF\xc9\0"s, "caf\xe9\0"s),
     {{"CAF\xc9", "caf\xe9"}}},
};

TEST(GameTableFileTest, ReadsSlotsAsTheEntryTableGivesThem) {
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.name);
        // The last slot must end where the header's block size says, not at the end of the file,
        // or the trailing bytes would join the last Value.
        for (const std::string& trailing : {""s, "extra bytes after the Value block"s}) {
            GameBytes file = c.file;
            file.trailing = trailing;
            Entries entries;
            GameTableHeader header;
            ASSERT_TRUE(Read(file.Bytes(), entries, &header).ok());
            EXPECT_EQ(entries, c.expected);
            EXPECT_EQ(header.entryCount, file.entryCount);

            std::string text;
            ASSERT_TRUE(Convert(file.Bytes(), text).ok());
            EXPECT_EQ(text, LinePairText(c.expected));
        }
    }
}

TEST(GameTableFileTest, ReadsSlotsLongerThanSixThousandBytesWhole) {
    const std::string id(7000, 'I');
    const std::string value(12000, 'v');
    Entries entries;
    // The second entry starts right after the first texts and their NULs, at 7000 + 1 = 7001 and
    // 12000 + 1 = 12001.
    ASSERT_TRUE(
        Read(GameBytes::Consistent({{0, 0}, {7001, 12001}}, id + "\0B\0"s, value + "\0w\0"s).Bytes(), entries).ok());
    EXPECT_EQ(entries, (Entries{{id, value}, {"B", "w"}}));
}

// The header's numbers need not match what follows, so a file can announce more than it holds. No
// offset records are added, so a case that wants some puts their bytes at the start of rest.
GameBytes WithHeader(std::uint32_t count, std::uint32_t idBlockSize, std::uint32_t valueBlockSize, std::string rest) {
    return GameBytes::WithHeader(count, idBlockSize, valueBlockSize, {}, std::move(rest));
}

// The problem is a piece of the expected message, in which entries count from 1.
struct MalformedCase {
    const char* name;
    std::string bytes;
    const char* problem;
};

// The sizes in the messages add up a header of 12 bytes, 8 bytes per entry and both blocks. One
// entry with two blocks of 2 bytes makes 12 + 8 + 2 + 2 = 24, here cut to 22. In the last case 12
// + 4294967288 + 16 gives 4294967316, but in 32 bits the two blocks would add up to 8, exactly the
// length of the rest, and the file would pass.
const MalformedCase kMalformedCases[] = {
    {"truncated header", "\1\0\0\0\2\0"s, "fewer than the 12 of a header"},
    {"truncated entry table", WithHeader(2, 2, 2, "\0\0\0\0\0\0\0\0"s).Bytes(), "announces 2 entries"},
    {"truncated blocks", GameBytes::Consistent({{0, 0}}, "A\0"s, "v\0"s).Bytes().substr(0, 22), "holds 24 bytes"},
    {"decreasing ID offsets", GameBytes::Consistent({{0, 0}, {4, 1}, {2, 2}}, "ABC\0D\0"s, "\0\0\0"s).Bytes(),
     "ID offset of entry 3 (2) is smaller than that of entry 2 (4)"},
    {"decreasing Value offsets", GameBytes::Consistent({{0, 0}, {1, 3}, {2, 1}}, "\0\0\0"s, "ab\0c\0"s).Bytes(),
     "Value offset of entry 3 (1) is smaller"},
    {"ID offset past its block", GameBytes::Consistent({{0, 0}, {9, 1}}, "A\0B\0"s, "\0\0"s).Bytes(),
     "ID offset of entry 2 (9) lies past the end of the ID block (4 bytes)"},
    {"Value offset past its block", GameBytes::Consistent({{0, 0}, {2, 5}}, "A\0B\0"s, "\0\0"s).Bytes(),
     "Value offset of entry 2 (5) lies past the end"},
    {"CR in a Value", GameBytes::Consistent({{0, 0}}, "A\0"s, "x\ry\0"s).Bytes(), "Value of entry 1 holds a CR byte"},
    {"CR in an ID", GameBytes::Consistent({{0, 0}, {2, 1}}, "A\0B\r\0"s, "\0\0"s).Bytes(),
     "ID of entry 2 holds a CR byte"},
    {"LF in an ID", GameBytes::Consistent({{0, 0}}, "A\nB\0"s, "\0"s).Bytes(), "ID of entry 1 holds a line feed"},
    {"huge entry count in a tiny file", WithHeader(0xFFFFFFFF, 0, 0, "abcd").Bytes(), "announces 4294967295 entries"},
    {"block sizes that wrap in 32 bits", WithHeader(0, 0xFFFFFFF8, 0x10, "12345678").Bytes(), "holds 4294967316 bytes"},
};

TEST(GameTableFileTest, RefusesMalformedFilesNamingTheProblem) {
    for (const MalformedCase& c : kMalformedCases) {
        SCOPED_TRACE(c.name);
        Entries entries;
        const Status read = Read(c.bytes, entries);
        EXPECT_FALSE(read.ok());
        EXPECT_NE(read.message.find(kName), std::string::npos) << read.message;
        EXPECT_NE(read.message.find(c.problem), std::string::npos) << read.message;

        std::string text;
        // The conversion to text must refuse with the very message that reading into a table
        // gives.
        EXPECT_EQ(Convert(c.bytes, text).message, read.message);
    }
}

// A stream whose size shows only at its end (a pipe) reads as one of known size: the same
// entries and text, or a refusal. Its refusal differs only in which problem comes first.
void ExpectUnknownSizeAgrees(const std::string& bytes, const char* problem = nullptr) {
    Entries known;
    Entries unknown;
    const Status knownRead = Read(bytes, known);
    const Status unknownRead = Read(bytes, unknown, nullptr, false);
    // A failed ASSERT leaves only this helper, so the caller's loop goes on to its next case.
    ASSERT_EQ(unknownRead.ok(), knownRead.ok()) << unknownRead.message;
    if (problem != nullptr) {
        EXPECT_NE(unknownRead.message.find(problem), std::string::npos) << unknownRead.message;
    }
    // After a refusal nothing more is compared, as the two reads may have stopped at different
    // places.
    if (!knownRead.ok()) return;
    EXPECT_EQ(unknown, known);
    std::string knownText;
    std::string unknownText;
    ASSERT_TRUE(Convert(bytes, knownText).ok());
    ASSERT_TRUE(Convert(bytes, unknownText, false).ok());
    EXPECT_EQ(unknownText, knownText);
    EXPECT_EQ(knownText, LinePairText(known));
}

TEST(GameTableFileTest, AStreamOfUnknownSizeReadsAsOneOfKnownSize) {
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.name);
        ExpectUnknownSizeAgrees(c.file.Bytes());
    }
    for (const MalformedCase& c : kMalformedCases) {
        SCOPED_TRACE(c.name);
        ExpectUnknownSizeAgrees(c.bytes, c.problem);
    }
    // Slots that cross the reader's blocks, and one larger than a block.
    std::mt19937 random(99);
    test::Entries entries = test::RandomEntries(random, 8000);
    // At 3 MiB this is the Value that is larger than a block.
    entries[5000].second = std::string(3 << 20, 'L');
    ExpectUnknownSizeAgrees(Canonical(entries));
}

// The bytes of a game file held whole in memory, as a mapped file is.
Status ReadInMemory(const std::string& bytes, Entries& entries) {
    GameFileConverter converter;
    StringTable table;
    // The view owns nothing, so the caller's string has to outlive the converter and the texts
    // read in place below.
    Status read = converter.Open(std::string_view(bytes), kName);
    if (read.ok()) read = converter.ReadEntries(table);
    entries = test::EntriesOf(table);
    // The texts read where they lie are the rows' texts.
    if (read.ok()) {
        const GameFileTexts inPlace = converter.TextsInPlace();
        EXPECT_EQ(inPlace.Count(), entries.size());
        for (std::size_t row = 0; row < entries.size(); ++row) {
            EXPECT_EQ(inPlace.Text(row, StringTable::kIdColumn), entries[row].first) << row;
            EXPECT_EQ(inPlace.Text(row, StringTable::kValueColumn), entries[row].second) << row;
        }
        // One row past the last gives an empty text, not a failure.
        EXPECT_EQ(inPlace.Text(entries.size(), StringTable::kIdColumn), "");
    }
    return read;
}

// The same as line-pair text; a refusal comes before the first byte.
Status ConvertInMemory(const std::string& bytes, std::string& text) {
    GameFileConverter converter;
    std::ostringstream out;
    Status converted = converter.Open(std::string_view(bytes), kName);
    if (converted.ok()) converted = converter.WriteLinePairs(out, "work.txt");
    EXPECT_TRUE(converted.ok() || out.str().empty());
    text = out.str();
    return converted;
}

// The bytes of a game file on disk, read by offset into a table that held a row before.
Status ReadOnDisk(const std::string& bytes, Entries& entries, std::string& shownName) {
    const test::TempFolder folder;
    const std::filesystem::path file = folder / kName;
    test::WriteBytes(file, bytes);
    // The full path goes back to the caller, since messages about a file on disk name it by that
    // path.
    shownName = file.string();
    StringTable table = test::TableOf({{"kept", "on failure"}});
    Status read = ReadGameTableFile(file, table);
    entries = test::EntriesOf(table);
    return read;
}

// A file in memory, and one on disk, read as a stream of known size: the same entries and text,
// or the same refusal, which then comes before the first row or byte.
void ExpectInMemoryAgrees(const std::string& bytes) {
    Entries fromStream;
    Entries fromMemory;
    const Status streamRead = Read(bytes, fromStream);
    // Comparing messages, not just success, also fixes which of several problems is reported
    // first.
    EXPECT_EQ(ReadInMemory(bytes, fromMemory).message, streamRead.message);
    // A refused file leaves no rows in memory, where a stream may leave the rows read first.
    EXPECT_EQ(fromMemory, streamRead.ok() ? fromStream : Entries{});
    Entries fromDisk;
    std::string shownName;
    std::string diskMessage = ReadOnDisk(bytes, fromDisk, shownName).message;
    // The path of the temporary file is swapped for the name the stream was given, so that the
    // rest of the message can be compared word for word.
    if (const std::size_t at = diskMessage.find(shownName); at != std::string::npos)
        diskMessage.replace(at, shownName.size(), kName);
    EXPECT_EQ(diskMessage, streamRead.message);
    // A refused file leaves the table as it was.
    const Entries kept = {{"kept", "on failure"}};
    EXPECT_EQ(fromDisk, streamRead.ok() ? fromStream : kept);
    std::string streamText;
    std::string memoryText;
    const Status streamConverted = Convert(bytes, streamText);
    EXPECT_EQ(ConvertInMemory(bytes, memoryText).message, streamConverted.message);
    // After a refusal the texts may differ: the stream may already have written the entries before
    // the fault, while the conversion from memory has written nothing.
    if (streamConverted.ok()) {
        EXPECT_EQ(memoryText, streamText);
    }
}

TEST(GameTableFileTest, AFileInMemoryReadsAsAStreamOfKnownSize) {
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.name);
        // The second trailing text starts with CR, LF and NUL, so a search for forbidden bytes
        // that ran on past the Value block would refuse a sound file.
        for (const std::string& trailing : {""s, "\r\n\0 after the Value block"s}) {
            GameBytes file = c.file;
            file.trailing = trailing;
            ExpectInMemoryAgrees(file.Bytes());
        }
    }
    for (const MalformedCase& c : kMalformedCases) {
        SCOPED_TRACE(c.name);
        ExpectInMemoryAgrees(c.bytes);
    }
    // These cases test where a search over a whole block could stray from one slot by slot. In the
    // first, entry 1 has the ID slot "A\0\r\0", whose CR follows the NUL and does not count, so
    // the CR in entry 2's Value is the fault to report. In the third, the slot from 3 to 8 holds
    // "CD\0E\0" and gives the ID "CD".
    const struct {
        const char* name;
        std::string bytes;
    } kMoreCases[] = {
        {"a CR after an ID's NUL, and a CR in a later Value",
         GameBytes::Consistent({{0, 0}, {4, 2}}, "A\0\r\0B\0"s, "x\0y\rz\0"s).Bytes()},
        {"an LF in an ID after a CR in a Value: the IDs come first",
         GameBytes::Consistent({{0, 0}, {2, 3}}, "A\0B\n\0"s, "x\r\0y\0"s).Bytes()},
        {"a NUL inside one ID among IDs that end at their slot's end",
         GameBytes::Consistent({{0, 0}, {3, 1}, {8, 2}}, "AB\0CD\0E\0FG\0"s, "\0\0\0"s).Bytes()},
        {"a last ID slot without NUL", GameBytes::Consistent({{0, 0}, {2, 1}}, "A\0BC"s, "\0\0"s).Bytes()},
    };
    for (const auto& c : kMoreCases) {
        SCOPED_TRACE(c.name);
        ExpectInMemoryAgrees(c.bytes);
    }
    // Texts around the length of one fixed-size copy, one larger than the output's blocks, lines
    // that cross those blocks, and a short text at the end of the file.
    std::mt19937 random(7);
    test::Entries entries = test::RandomEntries(random, 20000);
    // Each number serves as both row and length, so row 63 gets an ID of 63 bytes.
    for (std::size_t length : {63, 64, 65, 200}) entries[length].first = std::string(length, 'I');
    entries[5000].second = std::string(1 << 20, 'L');
    // The writer puts the last Value at the very end, so this "v" and its NUL are the file's last
    // two bytes. A copy of a fixed length starting there would read past the end.
    entries.back().second = "v";
    ExpectInMemoryAgrees(Canonical(entries));
}

// A table large enough to be read in parts side by side reads as from a stream, also with a
// Value too long for the parts to place.
TEST(GameTableFileTest, ALargeFileInMemoryReadsAsAStreamOfKnownSize) {
    test::Entries entries;
    // The count of 65543 is odd, so it cannot be split into two equal parts. Empty IDs, empty
    // Values and Values of two lines recur at steps of 7, 5 and 3: row 35 is empty in both
    // columns, and row 3 is "id3" with "value 3\nnext".
    for (int i = 0; i < 65536 + 7; ++i)
        entries.emplace_back(i % 7 == 0 ? "" : "id" + std::to_string(i),
                             i % 5 == 0 ? "" : "value " + std::to_string(i) + (i % 3 == 0 ? "\nnext" : ""));
    ExpectInMemoryAgrees(Canonical(entries));
    // One byte over the limit, in a row near the end, so that many ordinary rows come before it.
    entries[60000].second = std::string(StringTable::kLongestPlacedText + 1, 'L');
    ExpectInMemoryAgrees(Canonical(entries));
}

TEST(GameTableFileTest, AFileThatShrinksWhileConvertedIsReported) {
    const std::string bytes = Canonical({{"ID", "value"}});
    // The whole file has 12 + 8 + 3 + 6 = 29 bytes. Open is told 29 and finds nothing wrong, but
    // the stream ends after 26, within the Value, so the loss can show only while the text is
    // written.
    std::istringstream shrunk(bytes.substr(0, bytes.size() - 3));
    GameFileConverter converter;
    ASSERT_TRUE(converter.Open(shrunk, bytes.size(), kName).ok());
    std::ostringstream text;
    EXPECT_EQ(converter.WriteLinePairs(text, "work.txt").message, "Cannot read " + kName + ": the file ended early.");
}

TEST(GameTableFileTest, WritesTheCanonicalLayout) {
    // Numbers take four bytes, lowest first. The second entry's offsets are 3 and 2, just past
    // "AB\0" and "x\0". The suffix on the last piece applies to the whole joined literal, without
    // which the string would end at its first NUL.
    const std::string expected =
        "\2\0\0\0"
        "\4\0\0\0"
        "\3\0\0\0"  // two entries, blocks of 4 and 3 bytes
        "\0\0\0\0"
        "\0\0\0\0"  // offsets from 0
        "\3\0\0\0"
        "\2\0\0\0"
        "AB\0"
        "\0"  // each text with one NUL
        "x\0"
        "\0"s;
    EXPECT_EQ(Canonical({{"AB", "x"}, {"", ""}}), expected);
    // With no entries the file is the header alone, with a count and two block sizes of 0.
    EXPECT_EQ(Canonical({}), std::string(12, '\0'));
}

TEST(GameTableFileTest, RandomTablesRoundTripByteForByte) {
    std::mt19937 random(20240611);
    for (std::size_t count : {1u, 2u, 17u, 300u}) {
        const Entries entries = test::RandomEntries(random, count);
        const std::string bytes = Canonical(entries);
        Entries read;
        ASSERT_TRUE(Read(bytes, read).ok());
        EXPECT_EQ(read, entries);
        // Writing what was read must give the same bytes again, so the layout depends on nothing
        // but the entries.
        EXPECT_EQ(Canonical(read), bytes);

        // The converter's text is what the line-pair writer makes of the same table.
        std::string converted;
        ASSERT_TRUE(Convert(bytes, converted).ok());
        EXPECT_EQ(converted, LinePairText(entries));
    }
}

TEST(GameTableFileTest, RefusesToWriteWhatTheReaderRefusesNamingTheFirstSuchEntry) {
    struct Case {
        std::string id;
        std::string value;
        const char* problem;
    };
    const Case cases[] = {
        {"BA\0D"s, "b", "entry 2 (ID \"BA\\0D\"): its ID holds a NUL byte"},
        {"BA\rD", "b", "entry 2 (ID \"BA\\rD\"): its ID holds a CR byte"},
        {"BA\nD", "b", "entry 2 (ID \"BA\\nD\"): its ID holds a line feed"},
        {"BAD", "b\r", "entry 2 (ID \"BAD\"): its Value holds a CR byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        // Entry 1 holds a line feed and a NUL in its Value, both of which are allowed there. Entry
        // 3 is faulty in both columns, so a check that did not stop at the first bad entry would
        // name the wrong one.
        const StringTable table = test::TableOf({{"GOOD", "a\n\0"s}, {c.id, c.value}, {"X\0\r"s, "c\r"}});
        std::string why;
        // Rows count from 0 and the message's entries from 1, so row 1 is entry 2.
        EXPECT_EQ(FirstUnwritableGameRow(table, 3, &why), 1);
        // The second argument limits the check to the first row, which is sound, and -1 says that
        // no bad row was found.
        EXPECT_EQ(FirstUnwritableGameRow(table, 1), -1);

        std::ostringstream out;
        const Status written = WriteGameTable(out, table, 3, kName);
        EXPECT_NE(written.message.find("Cannot write " + kName + " as a game file: "), std::string::npos);
        EXPECT_NE(written.message.find(c.problem), std::string::npos) << written.message;
        // The whole table is checked before the first byte goes out, so a refusal leaves no
        // partial file.
        EXPECT_TRUE(out.str().empty());
    }
}

// Whatever the writer takes, the reader opens again as the same entries: random texts of any
// bytes, CR, LF and NUL included.
TEST(GameTableFileTest, WhatTheWriterWritesReadsBackAsTheSameEntries) {
    std::mt19937 random(4711);
    int written = 0;
    for (int trial = 0; trial < 400; ++trial) {
        Entries entries;
        // Up to three entries with IDs of at most 3 bytes and Values of at most 5, short enough
        // that a fair share of the tables holds no forbidden byte.
        for (std::size_t i = random() % 4; i > 0; --i)
            entries.emplace_back(test::RandomText(random, {}).substr(0, 3), test::RandomText(random, {}).substr(0, 5));
        std::ostringstream out;
        // A refusal is a proper answer to random bytes, so such a table is skipped.
        if (!WriteGameTable(out, test::TableOf(entries), static_cast<std::uint32_t>(entries.size()), kName).ok())
            continue;
        ++written;
        Entries read;
        ASSERT_TRUE(Read(out.str(), read).ok()) << testing::PrintToString(entries);
        EXPECT_EQ(read, entries);
    }
    // Without this floor, a writer that refused every table would pass the test.
    EXPECT_GT(written, 40);
}

TEST(GameTableFileTest, WritesTheFileAtomically) {
    test::TempFolder folder;
    const StringTable table = test::TableOf({{"A", "v"}});
    ASSERT_TRUE(WriteGameTableFile(folder / "MurvoOut.bin", table, 1).ok());
    EXPECT_EQ(test::ReadBytes(folder / "MurvoOut.bin"), Canonical({{"A", "v"}}));
    // Only the final name remains, so no temporary file is left beside it.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"MurvoOut.bin"});
}

}  // namespace
}  // namespace murvo
