// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinePairLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "FileTestSupport.h"
#include "GameTableFile.h"

namespace murvo {
namespace {

using test::Entries;

// The loader over a file and over the same bytes in memory: the same entries, the same
// steps, the same refusals.
struct LoaderCase {
    const char* name;
    std::string bytes;
    Entries expected;
    bool lastLineLeftOut;
    const char* refusal;  // nullptr: it loads
};

void PrintTo(const LoaderCase& c, std::ostream* out) { *out << c.name; }

const LoaderCase kCases[] = {
    {"Empty", "", {}, false, nullptr},
    {"TwoEntries", "A\r\nB\r\nva\r\nv\nb\r\n", {{"A", "va"}, {"B", "v\nb"}}, false, nullptr},
    {"OddCount", "A\r\nB\r\nx\r\n", {{"A", "B"}}, true, nullptr},
    {"NoCarriageReturn", "A\nB\n", {}, false, "no line ends in CR LF"},
};

class LinePairLoaderTest : public testing::TestWithParam<LoaderCase> {
protected:
    test::TempFolder folder;
};

TEST_P(LinePairLoaderTest, CountsThenFillsWithEveryStepInOrder) {
    const LoaderCase& c = GetParam();
    test::WriteBytes(folder / "list.txt", c.bytes);
    for (const bool fromFile : {true, false}) {
        SCOPED_TRACE(fromFile ? "file" : "memory");
        LinePairLoader loader;
        const Status counted =
            fromFile ? loader.CountFile(folder / "list.txt", "list.txt") : loader.CountText(c.bytes, "list.txt");
        StringTable table = test::TableOf({{"previous", "table"}});
        if (c.refusal != nullptr) {
            EXPECT_FALSE(counted.ok());
            EXPECT_NE(counted.message.find(c.refusal), std::string::npos) << counted.message;
            EXPECT_NE(counted.message.find("list.txt"), std::string::npos) << counted.message;
            continue;
        }
        ASSERT_TRUE(counted.ok()) << counted.message;
        EXPECT_EQ(loader.EntryCount(), c.expected.size());
        std::vector<std::uint32_t> steps;
        ASSERT_TRUE(loader.Fill(table, [&](std::uint32_t position) { steps.push_back(position); }).ok());
        EXPECT_EQ(test::EntriesOf(table), c.expected);
        EXPECT_EQ(loader.LinesLeftOut(), c.lastLineLeftOut);
        std::vector<std::uint32_t> expectedSteps(2 * c.expected.size());
        for (std::uint32_t i = 0; i < expectedSteps.size(); ++i) expectedSteps[i] = i;
        EXPECT_EQ(steps, expectedSteps);
    }
}

// The count of a file longer than a block tells its observer after each block, up to the
// file's size, so that a window can be drawn again while it runs.
TEST(LinePairLoaderCountTest, TellsTheObserverTheBytesCountedAfterEachBlock) {
    test::TempFolder folder;
    std::string bytes;
    while (bytes.size() < 2 * LinePairReader::kBlockSize + 100) bytes += "an ID\r\na Value\r\n";
    test::WriteBytes(folder / "long.txt", bytes);
    std::vector<std::uint64_t> counted;
    LinePairLoader loader;
    ASSERT_TRUE(loader.CountFile(folder / "long.txt", "long.txt", [&](std::uint64_t n) { counted.push_back(n); }).ok());
    ASSERT_GE(counted.size(), 3u);
    EXPECT_EQ(counted.front(), LinePairReader::kBlockSize);
    EXPECT_TRUE(std::is_sorted(counted.begin(), counted.end()));
    EXPECT_EQ(counted.back(), bytes.size());
    EXPECT_EQ(loader.EntryCount(), bytes.size() / 16);
}

// Entries enough for several parts: empty texts, Values with line feeds, a longer text now and then.
Entries ManyEntries(std::uint32_t count) {
    Entries entries;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string value = i % 5 == 0 ? "" : "value " + std::to_string(i) + (i % 3 == 0 ? "\nnext line" : "");
        if (i % 9999 == 0) value += std::string(3000, 'x');
        entries.emplace_back(i % 7 == 0 ? "" : "id" + std::to_string(i), value);
    }
    return entries;
}

class LaidOutLoadTest : public testing::Test {
protected:
    // Writes `entries` as the editor's conversion of a game file writes its work file, and
    // returns the layout it noted.
    LinePairLayout WriteConverted(const Entries& entries) {
        std::ostringstream game;
        EXPECT_TRUE(
            WriteGameTable(game, test::TableOf(entries), static_cast<std::uint32_t>(entries.size()), "Murvo.bin").ok());
        std::istringstream in(game.str());
        GameFileConverter converter;
        EXPECT_TRUE(converter.Open(in, game.str().size(), "Murvo.bin").ok());
        std::ofstream out(work, std::ios::binary);
        LinePairLayout layout;
        EXPECT_TRUE(converter.WriteLinePairs(out, "work.txt", &layout).ok());
        return layout;
    }

    test::TempFolder folder;
    const std::filesystem::path work = folder / "work.txt";
};

TEST_F(LaidOutLoadTest, FillsWhatTheTwoPassesFillInOneStepAndTellsEveryStep) {
    for (const std::uint32_t count : {0u, 3u, 3 * LinePairLayout::kRowsPerMark + 5}) {
        SCOPED_TRACE(count);
        const Entries entries =
            count == 3 ? Entries{{"a", "first\nline"}, {"", ""}, {"c", "third"}} : ManyEntries(count);
        const LinePairLayout layout = WriteConverted(entries);
        EXPECT_EQ(layout.size, test::LinePairText(entries).size());
        // A game file in memory goes through another writer, which notes the same layout.
        std::ostringstream game;
        ASSERT_TRUE(WriteGameTable(game, test::TableOf(entries), count, "Murvo.bin").ok());
        const std::string gameBytes = game.str();
        GameFileConverter whole;
        ASSERT_TRUE(whole.Open(gameBytes, "Murvo.bin").ok());
        std::ostringstream text;
        LinePairLayout wholeLayout;
        ASSERT_TRUE(whole.WriteLinePairs(text, "work.txt", &wholeLayout).ok());
        EXPECT_EQ(wholeLayout, layout);

        LinePairLoader loader;
        StringTable table = test::TableOf({{"previous", "table"}});
        std::vector<std::uint32_t> told;
        const std::optional<Status> filled =
            loader.FillLaidOut(work, "Murvo.bin", layout, table, [&](std::uint32_t steps) { told.push_back(steps); });
        ASSERT_TRUE(filled.has_value()) << "the file is as laid out";
        ASSERT_TRUE(filled->ok()) << filled->message;
        EXPECT_TRUE(test::EntriesOf(table) == entries);
        EXPECT_EQ(loader.EntryCount(), count);
        EXPECT_FALSE(loader.LinesLeftOut());
        EXPECT_EQ(told, std::vector<std::uint32_t>{2 * count});
        // The table goes on as any other.
        if (count > 0) {
            ASSERT_TRUE(table.SetItemText(1, StringTable::kIdColumn, "a longer ID than before"));
            EXPECT_EQ(table.GetItemText(1, StringTable::kIdColumn), "a longer ID than before");
            EXPECT_EQ(table.GetItemText(0, StringTable::kValueColumn), entries[0].second);
        }
    }
}

// A work file changed after its conversion, or one whose texts the parts cannot place, is
// left to the two passes: nothing is filled or told.
TEST_F(LaidOutLoadTest, AFileNotAsLaidOutIsLeftToTheTwoPasses) {
    struct Case {
        const char* name;
        // Changes the text; `idLine` and `valueLine` are where the lines of the first row of a
        // part begin.
        void (*change)(std::string& text, std::size_t idLine, std::size_t valueLine);
    };
    const Case cases[] = {
        {"a CR inside an ID", [](std::string& t, std::size_t id, std::size_t) { t[id + 1] = '\r'; }},
        {"an LF inside an ID", [](std::string& t, std::size_t id, std::size_t) { t[id + 1] = '\n'; }},
        {"a CR without its LF", [](std::string& t, std::size_t, std::size_t v) { t[t.find('\r', v) + 1] = 'x'; }},
        {"a line end moved into the next part",
         [](std::string& t, std::size_t id, std::size_t) {
             std::rotate(t.begin() + id - 2, t.begin() + id, t.begin() + id + 1);
         }},
        {"a byte cut from the end", [](std::string& t, std::size_t, std::size_t) { t.pop_back(); }},
        {"a byte more at the end", [](std::string& t, std::size_t, std::size_t) { t += 'x'; }},
    };
    const Entries entries = ManyEntries(3 * LinePairLayout::kRowsPerMark);
    const LinePairLayout layout = WriteConverted(entries);
    const std::string text = test::ReadBytes(work);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string changed = text;
        c.change(changed, layout.idLineStarts[2], layout.valueLineStarts[2]);
        test::WriteBytes(work, changed);
        LinePairLoader loader;
        StringTable table = test::TableOf({{"previous", "table"}});
        bool told = false;
        EXPECT_FALSE(loader.FillLaidOut(work, "Murvo.bin", layout, table, [&](std::uint32_t) { told = true; }));
        EXPECT_TRUE(test::EntriesOf(table) == (Entries{{"previous", "table"}}));
        EXPECT_FALSE(told);
    }

    // A text longer than a table places in parts.
    const Entries longValue = {{"a", "short"}, {"b", std::string(StringTable::kLongestPlacedText + 1, 'v')}};
    const LinePairLayout longLayout = WriteConverted(longValue);
    LinePairLoader loader;
    StringTable table;
    EXPECT_FALSE(loader.FillLaidOut(work, "Murvo.bin", longLayout, table));
    EXPECT_EQ(table.GetItemCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Texts, LinePairLoaderTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace murvo
