// SPDX-License-Identifier: GPL-3.0-or-later
#include "TableFiles.h"

#include <gtest/gtest.h>

#include <sstream>

#include "FileTestSupport.h"

namespace murvo {
namespace {

using namespace std::string_literals;

// Loads the same table from a file, from a stream and as a read-only table, and expects equal rows
// and notes from each. The bytes are made in memory, written to a temporary folder and read back,
// and each kind of table is turned into the same list of pairs for comparison. A ReadOnlyTable is
// first read through Texts() and, once HoldRows has succeeded, through Rows() as well. The
// remaining tests cover input that is refused: a stream that is no game table, and a file
// shortened after loading.
test::Entries EntriesOf(TableTexts texts) {
    test::Entries entries;
    for (int row = 0; row < texts.GetItemCount(); ++row)
        entries.emplace_back(texts.PeekItemText(row, StringTable::kIdColumn),
                             texts.PeekItemText(row, StringTable::kValueColumn));
    return entries;
}

std::string GameBytesOf(const test::Entries& entries) {
    std::ostringstream out;
    // A failed write marks the test as failed but the bytes are still returned, because the ASSERT
    // forms cannot be used in a function that returns a value.
    EXPECT_TRUE(WriteGameTable(out, test::TableOf(entries), static_cast<std::uint32_t>(entries.size()), "t").ok());
    return out.str();
}

// A file, the same bytes on a stream (as standard input gives them) and a table only read all
// give the same rows and notes, for both forms.
TEST(TableFilesTest, AFileAStreamAndATableOnlyReadAgree) {
    // A repeated ID, an empty ID, an empty value, a line feed and bytes above 0x7F all have to
    // come back, in this order.
    const test::Entries entries = {{"A", "one"}, {"", "~1two\n"}, {"A", ""}, {"CAF\xc9", "caf\xe9"}};
    const struct {
        const char* name;
        FileFormat format;
        std::string bytes;
        test::Entries expected;
        // The notes are lines left out, then bytes after the Value block. "tail" gives 4. In the
        // text, five lines make two entries, with IDs A and B and values 1 and 2, and "left"
        // remains over.
        TableReadNotes notes;
    } cases[] = {
        {"a game file", FileFormat::kGame, GameBytesOf(entries), entries, {}},
        {"a game file with bytes after its Value block",
         FileFormat::kGame,
         GameBytesOf(entries) + "tail",
         entries,
         {false, 4}},
        {"a text", FileFormat::kText, test::LinePairText(entries), entries, {}},
        {"a text whose last line no entry takes",
         FileFormat::kText,
         "A\r\nB\r\n1\r\n2\r\nleft\r\n",
         {{"A", "1"}, {"B", "2"}},
         {true, 0}},
    };
    test::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases of the same form share a file name; the later one writes over the file once the
        // earlier ReadOnlyTable has gone out of scope.
        const auto file = folder / (c.format == FileFormat::kGame ? "t.bin" : "t.txt");
        test::WriteBytes(file, c.bytes);
        StringTable fromFile;
        TableReadNotes fileNotes;
        ASSERT_TRUE(LoadTable(file, c.format, fromFile, &fileNotes).ok());
        EXPECT_EQ(test::EntriesOf(fromFile), c.expected);
        EXPECT_EQ(fileNotes.linesLeftOut, c.notes.linesLeftOut);
        EXPECT_EQ(fileNotes.bytesAfterValueBlock, c.notes.bytesAfterValueBlock);

        std::istringstream in(c.bytes);
        StringTable fromStream;
        TableReadNotes streamNotes;
        ASSERT_TRUE(LoadTable(TableInput(in, "standard input"), c.format, fromStream, &streamNotes).ok());
        EXPECT_EQ(test::EntriesOf(fromStream), c.expected);
        EXPECT_EQ(streamNotes.linesLeftOut, c.notes.linesLeftOut);
        EXPECT_EQ(streamNotes.bytesAfterValueBlock, c.notes.bytesAfterValueBlock);

        ReadOnlyTable onlyRead;
        TableReadNotes readNotes;
        ASSERT_TRUE(LoadTable(file, c.format, onlyRead, &readNotes).ok());
        EXPECT_EQ(EntriesOf(onlyRead.Texts()), c.expected);
        EXPECT_EQ(readNotes.linesLeftOut, c.notes.linesLeftOut);
        EXPECT_EQ(readNotes.bytesAfterValueBlock, c.notes.bytesAfterValueBlock);
        // Texts() must give the same rows before and after this call.
        ASSERT_TRUE(onlyRead.HoldRows().ok());
        EXPECT_EQ(test::EntriesOf(onlyRead.Rows()), c.expected);
        EXPECT_EQ(EntriesOf(onlyRead.Texts()), c.expected);
    }
}

TEST(TableFilesTest, AStreamThatIsNoTableIsRefusedByItsName) {
    // The s suffix keeps the three NUL bytes; as a plain literal the text would end after its
    // first byte.
    std::istringstream in("\1\0\0\0"s);
    StringTable table = test::TableOf({{"kept", "as it was"}});
    const Status loaded = LoadTable(TableInput(in, "standard input"), FileFormat::kGame, table);
    EXPECT_NE(loaded.message.find("standard input is not a valid game string table file"), std::string::npos)
        << loaded.message;
    // A refused load must leave the rows the table already had.
    EXPECT_EQ(test::EntriesOf(table), (test::Entries{{"kept", "as it was"}}));
}

// A game file cut short after it was read in place reads as zeros past its new end, never as a
// crash, and what was read of it is refused.
TEST(TableFilesTest, AFileCutShortAfterItWasReadInPlaceIsRefused) {
    test::TempFolder folder;
    test::Entries entries;
    // The values alone take 300000 bytes, so cutting the file to 4096 removes nearly all of them.
    for (int i = 0; i < 3000; ++i) entries.emplace_back("ID" + std::to_string(i), std::string(100, 'v'));
    const auto file = folder / "t.bin";
    test::WriteBytes(file, GameBytesOf(entries));
    ReadOnlyTable table;
    ASSERT_TRUE(LoadTable(file, FileFormat::kGame, table).ok());
    // Passing here first shows that the later refusal comes from the cut.
    ASSERT_TRUE(table.StillWhole().ok());
    std::filesystem::resize_file(file, 4096);
    std::size_t bytes = 0;
    // Visits every row, so that most of the reading concerns entries whose bytes are no longer in
    // the file.
    for (int row = 0; row < table.Texts().GetItemCount(); ++row)
        bytes += table.Texts().PeekItemText(row, StringTable::kValueColumn).size();
    EXPECT_GT(bytes, 0u);
    EXPECT_EQ(table.StillWhole().message, "Cannot read " + file.string() + ": it changed while it was read.");
    // Rows of a shortened file cannot be held either, and the reason given is the same.
    EXPECT_EQ(table.HoldRows().message, table.StillWhole().message);
}

}  // namespace
}  // namespace murvo
