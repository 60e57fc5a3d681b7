// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileHandling.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "FileTestSupport.h"

namespace murvo {
namespace {

using namespace std::string_literals;
using test::GameBytes;

// Runs FileHandling on real files in a temporary folder, covering the conversion of a game file
// into the work file, plain copies, progress reports and refusals. The fixture points the work
// file into that folder, so LoadBin writes there and leaves its entry count in m_nCount. The
// failure tests first put down known content and a known count, then check what the failed call
// left of them. Messages are checked by a telling piece, not as a whole.
const std::string kData = MURVO_TEST_DATA;

class FileHandlingTest : public testing::Test {
protected:
    // Only the path is set here and no file is created, so a test can tell whether LoadBin made
    // the work file.
    FileHandlingTest() { files.m_strWorkFile = (folder / "temp.txt").string(); }

    // Declared before files, so the folder outlives the object that works in it.
    test::TempFolder folder;
    FileHandling files;
};

TEST_F(FileHandlingTest, LoadBinWritesTheEntriesAsLinePairsIntoTheWorkFile) {
    const Status loaded = files.LoadBin(kData + "/MurvoEdges.bin");
    ASSERT_TRUE(loaded.ok()) << loaded.message;
    EXPECT_EQ(files.m_nCount, 4u);
    EXPECT_EQ(test::ReadBytes(files.m_strWorkFile), test::ReadBytes(kData + "/MurvoEdges.txt"));
    // The work file is the only name in the folder, so a helper file left behind by the conversion
    // would show.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"temp.txt"});
}

TEST_F(FileHandlingTest, LoadBinOfNoEntriesCreatesAnEmptyWorkFile) {
    test::WriteBytes(folder / "MurvoEmpty.bin", GameBytes::Consistent({}, "", "").Bytes());
    // A stale count, so that the 0 below proves that LoadBin sets the count for an empty table
    // too.
    files.m_nCount = 9;
    ASSERT_TRUE(files.LoadBin((folder / "MurvoEmpty.bin").string()).ok());
    EXPECT_EQ(files.m_nCount, 0u);
    // Existence is checked apart from the content, so that an empty work file is told from a
    // missing one.
    EXPECT_TRUE(test::fs::exists(files.m_strWorkFile));
    EXPECT_EQ(test::ReadBytes(files.m_strWorkFile), "");
}

// A game file refused before its entries are read leaves the work file alone; one that fails
// while its entries are written leaves no half-written work file.
TEST_F(FileHandlingTest, AFailedLoadBinKeepsTheCountAndLeavesNoPartialWorkFile) {
    struct Case {
        const char* name;
        std::string gameFile;
        std::string workFile;
        const char* reason;
        bool workFileKept;
    };
    const std::string damaged = (folder / "MurvoDamaged.bin").string();
    // The second Value slot starts at offset 2 and holds the CR, while the first entry is sound.
    // The fault therefore shows only once the entries are being written, which is the case that
    // must remove the work file.
    test::WriteBytes(damaged, GameBytes::Consistent({{0, 0}, {2, 2}}, "A\0B\0"s, "v\0\r\0"s).Bytes());
    const Case cases[] = {
        {"the game file is missing", (folder / "MurvoMissing.bin").string(), files.m_strWorkFile, "MurvoMissing.bin",
         true},
        {"the game file is malformed", damaged, files.m_strWorkFile, "CR byte", false},
        {"the work file's folder is missing", kData + "/MurvoEdges.bin", (folder / "gone/temp.txt").string(),
         "does not exist", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set up again for each case, because the malformed file makes LoadBin remove temp.txt and
        // the last case points the work file elsewhere.
        test::WriteBytes(folder / "temp.txt", "previous work file");
        files.m_nCount = 7;
        files.m_strWorkFile = c.workFile;
        const Status loaded = files.LoadBin(c.gameFile);
        EXPECT_FALSE(loaded.ok());
        EXPECT_NE(loaded.message.find(c.reason), std::string::npos) << loaded.message;
        EXPECT_EQ(files.m_nCount, 7u);
        if (c.workFileKept) {
            EXPECT_EQ(test::ReadBytes(folder / "temp.txt"), "previous work file");
        } else {
            EXPECT_FALSE(test::fs::exists(folder / "temp.txt"));
        }
        // A missing folder on the work file's path is reported, not created.
        EXPECT_FALSE(test::fs::exists(folder / "gone"));
    }
}

TEST_F(FileHandlingTest, CopyFileBytesCopiesEveryByte) {
    std::string bytes;
    // 3 << 18 is 786432 bytes. As 7 is odd, i * 7 runs through all 256 byte values in every 256
    // steps, so NUL, CR, LF and 0xFF all occur and a copy that treated the content as text would
    // show.
    for (int i = 0; i < 3 << 18; ++i) bytes += static_cast<char>(i * 7);
    const test::fs::path source = folder / "source.txt";
    test::WriteBytes(source, bytes);
    test::WriteBytes(folder / "copy.txt", "an older, longer content that must not survive the copy");
    ASSERT_TRUE(files.CopyFileBytes(source.string(), (folder / "copy.txt").string()).ok());
    EXPECT_EQ(test::ReadBytes(folder / "copy.txt"), bytes);
    // A file copied onto itself, by its path or through a link, keeps its content.
    test::fs::create_symlink(source, folder / "link.txt");
    test::fs::create_hard_link(source, folder / "hard.txt");
    // All three names lead to the same data, so emptying the destination before the source is read
    // would lose the content. The hard link cannot be recognised by resolving paths, since it is a
    // name of its own for the same file.
    for (const char* name : {"source.txt", "link.txt", "hard.txt"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(files.CopyFileBytes(source.string(), (folder / name).string()).ok());
        EXPECT_EQ(test::ReadBytes(source), bytes);
    }
}

// Both reads tell their observer of each piece they read, from before the first byte to the
// last, with the file's size; the bytes arrive as they would untold.
TEST_F(FileHandlingTest, ReadsTellTheirObserverFromTheFirstByteToTheLast) {
    // The 3 MiB Value makes the read long enough for more than three reports.
    const std::string value(3 << 20, 'v');
    const test::fs::path game = folder / "MurvoLong.bin";
    test::WriteBytes(game, GameBytes::Consistent({{0, 0}}, "A\0"s, value + '\0').Bytes());
    const test::fs::path text = folder / "long.txt";
    test::WriteBytes(text, "A\r\n" + value + "\r\n");
    struct Case {
        const char* name;
        test::fs::path source;
        std::function<Status(const FileHandling::ReadObserver&)> read;
    };
    const Case cases[] = {
        {"LoadBin", game, [&](const auto& observer) { return files.LoadBin(game.string(), observer); }},
        {"CopyFileBytes", text,
         [&](const auto& observer) { return files.CopyFileBytes(text.string(), files.m_strWorkFile, observer); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t size = test::fs::file_size(c.source);
        std::vector<std::uint64_t> told;
        bool sizeKept = true;
        const Status status = c.read([&](std::uint64_t read, std::uint64_t total) {
            told.push_back(read);
            sizeKept = sizeKept && total == size;
        });
        ASSERT_TRUE(status.ok()) << status.message;
        // One comparison serves both cases: the game file holds the single entry whose line pair
        // is this text, and the copy takes the text itself.
        EXPECT_EQ(test::ReadBytes(files.m_strWorkFile), test::ReadBytes(text));
        EXPECT_TRUE(sizeKept);
        ASSERT_GT(told.size(), 3u) << "a large read is told piece by piece";
        EXPECT_EQ(told.front(), 0u);
        EXPECT_EQ(told.back(), size);
        // Sorted allows the same position to be told twice, but never a step back.
        EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    }
}

// A FIFO or a device as the source is refused before it is opened: its reader would wait for
// a writer, or never reach an end.
TEST_F(FileHandlingTest, ASourceThatIsNotARegularFileIsRefusedUnread) {
    const std::string fifo = (folder / "MurvoPipe.bin").string(), zero = (folder / "MurvoZero.bin").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> sources = {fifo};
    // Making a device node needs privileges that a test run may lack, so the device joins the
    // sources only if mknod succeeds.
    if (::mknod(zero.c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0) sources.push_back(zero);
    // The link itself must be followed for the check, or the FIFO behind it would be opened.
    test::fs::create_symlink(fifo, folder / "link.bin");
    sources.push_back((folder / "link.bin").string());
    test::WriteBytes(folder / "kept.txt", "old");
    for (const std::string& source : sources) {
        SCOPED_TRACE(source);
        for (const Status& refused :
             {files.LoadBin(source), files.CopyFileBytes(source, (folder / "kept.txt").string())}) {
            EXPECT_FALSE(refused.ok());
            // The message names the path that was passed in, so for the link it is the link's path
            // and not that of the FIFO.
            EXPECT_NE(refused.message.find(source + ": it is a"), std::string::npos) << refused.message;
            EXPECT_NE(refused.message.find("not a regular file"), std::string::npos) << refused.message;
        }
        EXPECT_FALSE(test::fs::exists(files.m_strWorkFile));
        EXPECT_EQ(test::ReadBytes(folder / "kept.txt"), "old");
    }
}

TEST_F(FileHandlingTest, AFailedCopyNamesTheFileAndLeavesTheDestinationAlone) {
    test::WriteBytes(folder / "source.txt", "new");
    test::WriteBytes(folder / "kept.txt", "old");
    struct Case {
        const char* name;
        std::string source;
        std::string destination;
        std::string named;
    };
    const Case cases[] = {
        {"the source is missing", "missing.txt", "kept.txt", "missing.txt"},
        {"the source is a folder", ".", "kept.txt", "it is a folder"},
        {"the destination's folder is missing", "source.txt", "gone/copy.txt", "gone/copy.txt"},
        {"the destination lies under a file", "source.txt", "kept.txt/copy.txt", "is not a folder"},
    };
    // The listing is compared after each case, so neither a new folder nor a leftover helper file
    // can go unnoticed.
    const std::vector<std::string> before = folder.Names();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Joined with the folder, "." is the temporary folder itself, and "kept.txt/copy.txt" asks
        // for a file below something that is a regular file.
        const Status copied = files.CopyFileBytes((folder / c.source).string(), (folder / c.destination).string());
        EXPECT_FALSE(copied.ok());
        EXPECT_NE(copied.message.find(c.named), std::string::npos) << copied.message;
        EXPECT_EQ(test::ReadBytes(folder / "kept.txt"), "old");
        EXPECT_EQ(folder.Names(), before);
    }
}

}  // namespace
}  // namespace murvo
