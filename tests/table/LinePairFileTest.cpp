// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinePairFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>
#include <thread>

#include "FileTestSupport.h"

namespace murvo {
namespace {

using namespace std::string_literals;
using test::Entries;
using test::LinePairText;

// The editor's two passes over a reader.
Entries Load(LinePairReader& reader) {
    Entries entries(reader.EntryCount());
    // EntryCount is half the number of CRs, rounded down. Both loops read on from one position, so
    // all IDs must be taken before the first Value; merging the loops would pair the wrong texts.
    for (auto& entry : entries) entry.first = reader.NextId();
    for (auto& entry : entries) entry.second = reader.NextValue();
    return entries;
}

struct ReadCase {
    const char* name;
    std::string bytes;
    Entries expected;
    bool lastLineLeftOut;
};

// An ID line ends at a line feed and loses the one CR before it; a Value ends at a CR, and the
// line feed after that is skipped. In AB\nX\r\nvalue\r\n two CRs make one entry: the lone line
// feed ends the ID AB, X is the Value, and the last line stays unread.
const ReadCase kReadCases[] = {
    {"empty file", "", {}, false},
    {"two entries", "A\r\nB\r\nvalue a\r\nvalue b\r\n", {{"A", "value a"}, {"B", "value b"}}, false},
    {"empty texts", "\r\nB\r\nv\r\n\r\n", {{"", "v"}, {"B", ""}}, false},
    {"line feeds inside a Value", "A\r\none\ntwo\n\r\n", {{"A", "one\ntwo\n"}}, false},
    {"odd CR count leaves the last line out", "A\r\nB\r\nx\r\n", {{"A", "B"}}, true},
    {"a line without CR after the last entry is left out", "A\r\nB\r\nx", {{"A", "B"}}, true},
    {"a lone CR in an ID line makes the count odd, yet every line is taken", "A\rX\r\nB\r\n", {{"A\rX", "B"}}, false},
    {"a lone LF ends an ID line without cutting it, and the last line is left out",
     "AB\nX\r\nvalue\r\n",
     {{"AB", "X"}},
     true},
    {"a last Value without CR runs to the end", "A\rX\r\nB\r\nv1\r\nv2", {{"A\rX", "v1"}, {"B", "v2"}}, false},
    {"an ID line ended by the end of the file loses only its CR", "X\r\r", {{"X\r", ""}}, false},
    {"accented bytes and NULs pass unchanged",
     "CAF\xc9\0\r\nna\xefve\0x\r\n"s,
     {{"CAF\xc9\0"s, "na\xefve\0x"s}},
     false},
};

TEST(LinePairFileTest, ReadsIdLinesThenValuesUpToTheirCarriageReturn) {
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.name);
        LinePairReader reader(c.bytes);
        EXPECT_TRUE(CheckLinePairText(reader, "list.txt").ok());
        EXPECT_EQ(Load(reader), c.expected);
        // Asked after both passes. The CR count alone cannot tell: A, B, x and the ID line with a
        // lone CR each have three CRs, yet only the first of these leaves a line out.
        EXPECT_EQ(reader.LinesLeftOut(), c.lastLineLeftOut);
    }
}

// Every text the editor's two passes would take, and one more of each past the end.
std::vector<std::string> AllTexts(LinePairReader& reader) {
    std::vector<std::string> texts;
    // The loop takes one text more than there are IDs, so the extra call can use up the first
    // Value line and shift the Values after it. The result serves to compare two readers, not to
    // check entries.
    for (std::uint32_t i = 0; i <= reader.EntryCount(); ++i) texts.emplace_back(reader.NextId());
    for (std::uint32_t i = 0; i <= reader.EntryCount(); ++i) texts.emplace_back(reader.NextValue());
    return texts;
}

TEST(LinePairFileTest, AFileReadInBlocksGivesWhatTheTextInMemoryGives) {
    test::TempFolder folder;
    std::vector<std::string> texts;
    for (const ReadCase& c : kReadCases) texts.push_back(c.bytes);
    texts.push_back("ID\nValue\n");
    texts.push_back("\r\r\r\rabc\r\n\r"s);
    texts.push_back(LinePairText({{std::string(700, 'I'), std::string(900, 'v')}, {"B", "x\ny"}}));
    for (const std::string& bytes : texts) {
        test::WriteBytes(folder / "list.txt", bytes);
        LinePairReader inMemory(bytes);
        const std::vector<std::string> expected = AllTexts(inMemory);
        // Blocks of one byte put a CR and its LF in different blocks, and the texts of 700 and 900
        // bytes run over many of the smaller blocks, so their pieces must be joined across reads.
        for (std::size_t blockSize :
             {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{64}, LinePairReader::kBlockSize}) {
            SCOPED_TRACE(testing::PrintToString(bytes) + " in blocks of " + std::to_string(blockSize));
            LinePairReader fromFile;
            ASSERT_TRUE(fromFile.Open(folder / "list.txt", blockSize).ok());
            EXPECT_EQ(fromFile.CrCount(), inMemory.CrCount());
            EXPECT_EQ(fromFile.HasNoCarriageReturn(), inMemory.HasNoCarriageReturn());
            EXPECT_EQ(AllTexts(fromFile), expected);
            // NextId and NextValue return bare texts, so the read status has to be asked
            // separately, once the last text is taken.
            EXPECT_TRUE(fromFile.ReadStatus().ok());
        }
    }
}

// A FIFO cannot be read twice, so its text is held in memory and read as from a file.
TEST(LinePairFileTest, ReadsAFifo) {
    test::TempFolder folder;
    const test::fs::path fifo = folder / "fifo.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string bytes = LinePairText({{"A", "one\ntwo"}, {"B", ""}});
    // Opening a FIFO waits until its other end is opened too, so the write and Open need separate
    // threads; on one thread the first of them would block for good.
    std::thread writer([&] { test::WriteBytes(fifo, bytes); });
    LinePairReader reader;
    const Status opened = reader.Open(fifo, 3);
    // Joined before the assertion, because a failed ASSERT returns from the test, and destroying a
    // thread that is still joinable ends the program.
    writer.join();
    ASSERT_TRUE(opened.ok()) << opened.message;
    EXPECT_EQ(Load(reader), (Entries{{"A", "one\ntwo"}, {"B", ""}}));
    EXPECT_FALSE(reader.LinesLeftOut());
}

TEST(LinePairFileTest, AFileThatCannotBeOpenedIsNamed) {
    test::TempFolder folder;
    LinePairReader reader;
    const Status opened = reader.Open(folder / "missing.txt");
    EXPECT_FALSE(opened.ok());
    EXPECT_NE(opened.message.find("missing.txt"), std::string::npos) << opened.message;
}

TEST(LinePairFileTest, GivesEmptyTextsPastTheEndOfTheData) {
    // One CR halves to zero entries, yet the reader still hands out A and v. Stopping at
    // EntryCount is up to the caller, as in Load.
    LinePairReader reader("A\r\nv");
    EXPECT_EQ(reader.NextId(), "A");
    EXPECT_EQ(reader.NextValue(), "v");
    EXPECT_EQ(reader.NextId(), "");
    EXPECT_EQ(reader.NextValue(), "");
}

TEST(LinePairFileTest, CountsEveryCarriageReturnOfTheFile) {
    LinePairReader reader("\r\r\r\rabc\r\n\r"s);
    // Four leading CRs, the one after abc and the last one make 6, hence 3 entries; a CR counts
    // whether or not an LF follows it.
    EXPECT_EQ(reader.CrCount(), 6u);
    EXPECT_EQ(reader.EntryCount(), 3u);
}

TEST(LinePairFileTest, ReadsLinesLongerThanTheOldBufferWhole) {
    const Entries entries = {{std::string(9000, 'I'), std::string(20000, 'v')}, {"B", std::string(6000, 'w')}};
    LinePairReader reader(LinePairText(entries));
    EXPECT_EQ(Load(reader), entries);
}

TEST(LinePairFileTest, RefusesAFileWithoutAnyCarriageReturn) {
    LinePairReader reader("ID\nValue\n");
    // Without a CR the entry count is zero, so such a file would load as an empty table if the
    // check did not refuse it.
    EXPECT_TRUE(reader.HasNoCarriageReturn());
    const Status checked = CheckLinePairText(reader, "/home/me/list.txt");
    EXPECT_FALSE(checked.ok());
    EXPECT_EQ(checked.message,
              "/home/me/list.txt: no line ends in CR LF; the file's line ends may have been converted.");
}

TEST(LinePairFileTest, WritesAllIdsThenAllValuesOfTheFirstCountRows) {
    const StringTable table = test::TableOf({{"A", "one\ntwo"}, {"", ""}, {"C", "not written"}});
    std::ostringstream out;
    ASSERT_TRUE(WriteLinePairs(out, table, 2, "list.txt").ok());
    EXPECT_EQ(out.str(), "A\r\n\r\none\ntwo\r\n\r\n");

    std::ostringstream empty;
    ASSERT_TRUE(WriteLinePairs(empty, table, 0, "list.txt").ok());
    EXPECT_EQ(empty.str(), "");
}

TEST(LinePairFileTest, RefusesATableTheFormatCannotHoldNamingTheFirstSuchEntry) {
    struct Case {
        Entries entries;
        const char* problem;
    };
    // A line feed is refused in an ID, whose line it would end, but not in a Value, which runs to
    // its CR. The last case has two bad rows, and the earlier one is named.
    const Case cases[] = {
        {{{"OK", "v"}, {"BAD\rID", "v"}}, "entry 2 (ID \"BAD\\rID\"): its ID holds a CR byte"},
        {{{"OK", "v"}, {"BAD\nID", "v"}}, "entry 2 (ID \"BAD\\nID\"): its ID holds a line feed"},
        {{{"OK", "v"}, {"ID2", "a\rb"}, {"X\r", ""}}, "entry 2 (ID \"ID2\"): its Value holds a CR byte"},
    };
    test::TempFolder folder;
    const test::fs::path target = folder / "list.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        const StringTable table = test::TableOf(c.entries);
        const auto count = static_cast<std::uint32_t>(c.entries.size());
        // Rows count from 0 here while the message counts entries from 1, so row 1 is entry 2.
        // With a count of 1 only the good row 0 is looked at, which gives -1.
        EXPECT_EQ(FirstUnwritableLinePairRow(table, count), 1);
        EXPECT_EQ(FirstUnwritableLinePairRow(table, 1), -1);

        std::ostringstream out;
        const Status written = WriteLinePairs(out, table, count, "list.txt");
        EXPECT_NE(written.message.find(c.problem), std::string::npos) << written.message;
        // The rows are checked before the first byte goes out, so a refusal leaves no partial text
        // in the stream.
        EXPECT_TRUE(out.str().empty());

        test::WriteBytes(target, "old content");
        EXPECT_FALSE(WriteLinePairFile(target, table, count).ok());
        EXPECT_EQ(test::ReadBytes(target), "old content");
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"list.txt"});
    }
}

TEST(LinePairFileTest, RandomTablesRoundTripByteForByte) {
    std::mt19937 random(7031);
    test::TempFolder folder;
    for (std::size_t count : {1u, 3u, 50u, 400u}) {
        const Entries entries = test::RandomEntries(random, count);
        const StringTable table = test::TableOf(entries);
        ASSERT_TRUE(WriteLinePairFile(folder / "list.txt", table, static_cast<std::uint32_t>(count)).ok());
        const std::string bytes = test::ReadBytes(folder / "list.txt");
        EXPECT_EQ(bytes, LinePairText(entries));

        LinePairReader reader(bytes);
        EXPECT_EQ(Load(reader), entries);
        // Each entry is written with two CRs, so the count is even and nothing remains after the
        // last Value.
        EXPECT_FALSE(reader.LinesLeftOut());
    }
}

}  // namespace
}  // namespace murvo
