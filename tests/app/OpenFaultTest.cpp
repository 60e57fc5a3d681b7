// SPDX-License-Identifier: GPL-3.0-or-later
// Opens under hostile conditions: a source that is not a regular file, a load that fails
// part-way, no memory left. Each is told to the user naming the file; the table stays as it
// was and no work file stays behind.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "AllocationLimit.h"
#include "FaultInjection.h"
#include "MainWindowFixture.h"

namespace {

namespace fs = std::filesystem;

const std::vector<Row> kRows = {{"greeting", "Hello^world"}, {"lines", "first\nsecond"}};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The three roads a file comes in by.
enum class Road { kOpenTxt, kOpenBin, kCommandLine };

const char* RoadName(Road road) {
    switch (road) {
    case Road::kOpenTxt: return "OpenTxt";
    case Road::kOpenBin: return "OpenBin";
    case Road::kCommandLine: return "CommandLine";
    }
    return "";
}

class OpenFaultTest : public MainWindowFixture {
protected:
    // Opens `path` by `road` and expects one error naming it and holding `reason`; the table
    // as loaded before, and nothing left in the work folder.
    void ExpectRefused(Road road, const std::string& path, const std::string& reason) {
        prompts.messages.clear();
        if (road != Road::kCommandLine) prompts.AnswerFile(path);
        prompts.AnswerMessage(IDOK);
        if (road == Road::kOpenTxt) Dlg().SendCommand(ids::kOpenTxt);
        if (road == Road::kOpenBin) Dlg().SendCommand(ids::kOpenBin);
        if (road == Road::kCommandLine) Dlg().OpenFileAtStart(path);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_TRUE(Contains(prompts.messages[0].text, path)) << prompts.messages[0].text;
        EXPECT_TRUE(Contains(prompts.messages[0].text, reason)) << prompts.messages[0].text;
        EXPECT_EQ(prompts.messages[0].type & MB_ICON_MASK, MB_ICONERROR);
        EXPECT_EQ(Rows(), kRows);
        EXPECT_EQ(Dlg().Document().Count(), kRows.size());
        EXPECT_EQ(Dlg().m_loadingDlg.Window(), nullptr);
        EXPECT_TRUE(fault::NamesIn(fs::path(Dlg().Work().Path()).parent_path()).empty())
            << "no work file and no temporary file stay behind";
    }
    // What a save leaves: the work file holding the table, which a failed open must remove too.
    void LoadAndSave() {
        Load(kRows);
        prompts.AnswerFile(PathIn("saved.txt"));
        Dlg().SendCommand(ids::kSaveTxt);
        ASSERT_TRUE(Exists(Dlg().Work().Path()));
    }
};

// A FIFO would keep the editor waiting for a writer, a device such as /dev/zero would fill
// the disk: neither is opened, whichever road it comes by.
struct SpecialSourceCase {
    const char* kind;
    Road road;
};

void PrintTo(const SpecialSourceCase& c, std::ostream* out) { *out << c.kind << RoadName(c.road); }

class SpecialSourceTest : public OpenFaultTest, public testing::WithParamInterface<SpecialSourceCase> {};

TEST_P(SpecialSourceTest, IsRefusedUnread) {
    const SpecialSourceCase& c = GetParam();
    const std::string path = PathIn(std::string("Murvo") + c.kind + (c.road == Road::kOpenTxt ? ".txt" : ".bin"));
    const bool made = std::string(c.kind) == "Fifo" ? ::mkfifo(path.c_str(), 0600) == 0
                                                    : ::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0;
    if (!made) GTEST_SKIP() << "cannot make a " << c.kind << " here: " << std::strerror(errno);
    LoadAndSave();
    ExpectRefused(c.road, path, "not a regular file");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SpecialSourceTest,
    testing::Values(SpecialSourceCase{"Fifo", Road::kOpenTxt}, SpecialSourceCase{"Fifo", Road::kOpenBin},
                    SpecialSourceCase{"Fifo", Road::kCommandLine}, SpecialSourceCase{"Zero", Road::kOpenTxt},
                    SpecialSourceCase{"Zero", Road::kOpenBin}, SpecialSourceCase{"Zero", Road::kCommandLine}),
    [](const auto& info) { return std::string(info.param.kind) + RoadName(info.param.road); });

// Loads that fail after the work file was begun: the copy stops at a file size limit; the
// game file's conversion meets an entry it cannot hold after writing others.
TEST_F(OpenFaultTest, LoadFailingPartWayLeavesNoWorkFile) {
    LoadAndSave();
    const std::string large = PathIn("large.txt");
    WriteBytes(large, std::string(1 << 20, 'x') + "\r\nvalue\r\n");
    {
        const fault::ScopedFileSizeLimit limit(64 * 1024);
        ExpectRefused(Road::kOpenTxt, large, "File too large");
    }
    const std::string broken = PathIn("MurvoBroken.bin");
    WriteBytes(broken, CanonicalGameFileBytes({{"a", "fine"}, {"b", "also fine"}, {"c", "not\rfine"}}));
    ExpectRefused(Road::kOpenBin, broken, "CR");
}

// No memory for the copy's buffer, for the game file's entry table, or for the rows of the
// table: a clear message, never an abort.
TEST_F(OpenFaultTest, NoMemoryIsToldAndLeavesTheTable) {
    struct Case {
        const char* name;
        Road road;
        std::vector<Row> rows;
        std::size_t limit;
    };
    // The limits lie below what each step asks for at once and above every buffer before it.
    // A row takes 16 bytes: a million of them are more than the rows' limit allows at once.
    const std::vector<Row> many(1 << 20);
    const Case cases[] = {
        {"the copy's buffer", Road::kOpenTxt, kRows, 128 * 1024},
        {"the game file's entry table", Road::kOpenBin, many, 1 << 20},
        {"the rows of a text file", Road::kOpenTxt, many, 8 << 20},
        {"the rows of a game file", Road::kCommandLine, many, 8 << 20},
    };
    LoadAndSave();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = PathIn(c.road == Road::kOpenTxt ? "many.txt" : "MurvoMany.bin");
        WriteBytes(path, c.road == Road::kOpenTxt ? LinePairBytes(c.rows) : CanonicalGameFileBytes(c.rows));
        const ScopedAllocationLimit limit(c.limit);
        ExpectRefused(c.road, path, "Not enough memory to ");
    }
}

}  // namespace
