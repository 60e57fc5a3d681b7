#include "LinePairLoader.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "FileTestSupport.h"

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
        EXPECT_EQ(table.GetSelectionMark(), -1);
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

INSTANTIATE_TEST_SUITE_P(Texts, LinePairLoaderTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace murvo
