#include "AtomicFile.h"

#include <gtest/gtest.h>

#include <sstream>

#include "FileTestSupport.h"

namespace murvo {
namespace {

using namespace std::string_literals;
using test::fs::path;

std::function<Status(std::ostream&)> Writing(const std::string& bytes) {
    return [bytes](std::ostream& out) {
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return Status::Ok();
    };
}

TEST(AtomicFileTest, CreatesOrReplacesTheTargetAndLeavesNothingElse) {
    test::TempFolder folder;
    const path target = folder / "list.txt";
    const std::string bytes = "A\r\n\0\xff"s + std::string(3 << 20, 'x');
    ASSERT_TRUE(WriteFileAtomically(target, Writing("first")).ok());
    ASSERT_TRUE(WriteFileAtomically(target, Writing(bytes)).ok());
    EXPECT_EQ(test::ReadBytes(target), bytes);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"list.txt"});
}

TEST(AtomicFileTest, AReplacedFileKeepsItsPermissions) {
    test::TempFolder folder;
    const path target = folder / "list.txt";
    test::WriteBytes(target, "old");
    const auto kept = test::fs::perms::owner_read | test::fs::perms::owner_write | test::fs::perms::group_read;
    test::fs::permissions(target, kept);
    ASSERT_TRUE(WriteFileAtomically(target, Writing("new")).ok());
    EXPECT_EQ(test::fs::status(target).permissions(), kept);
}

TEST(AtomicFileTest, AFailedWriteLeavesTheTargetAsItWasAndNoTemporaryFile) {
    struct Case {
        const char* name;
        const char* target;  // inside the test's folder, which holds "existing.txt" and "plain"
        std::function<Status(std::ostream&)> write;
        const char* reason;
    };
    const auto failingStream = [](std::ostream& out) {
        out << "half";
        out.setstate(std::ios::badbit);
        return Status::Ok();
    };
    const auto refusing = [](std::ostream& out) {
        out << "half";
        return Status::Fail("the writer's own reason");
    };
    const Case cases[] = {
        {"the folder is missing", "missing/list.txt", Writing("new"), "does not exist"},
        {"the folder is a file", "plain/list.txt", Writing("new"), "is not a folder"},
        {"the target is a folder", "sub", Writing("new"), "it is a folder"},
        {"the stream stops taking bytes", "existing.txt", failingStream, "Cannot write"},
        {"the writer refuses", "existing.txt", refusing, "the writer's own reason"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        test::WriteBytes(folder / "existing.txt", "old content");
        test::WriteBytes(folder / "plain", "a file");
        test::fs::create_directory(folder / "sub");
        const std::vector<std::string> before = folder.Names();

        const Status written = WriteFileAtomically(folder / c.target, c.write);
        EXPECT_FALSE(written.ok());
        EXPECT_NE(written.message.find(c.reason), std::string::npos) << written.message;
        if (written.message != "the writer's own reason") {
            EXPECT_NE(written.message.find((folder / c.target).string()), std::string::npos) << written.message;
        }
        EXPECT_EQ(test::ReadBytes(folder / "existing.txt"), "old content");
        EXPECT_EQ(folder.Names(), before);
        EXPECT_TRUE(test::fs::is_empty(folder / "sub"));
    }
}

TEST(AtomicFileTest, AFolderWithoutWritePermissionIsReported) {
    if (test::RunningAsRoot()) GTEST_SKIP() << "root writes into any folder";
    test::TempFolder folder;
    const path target = folder / "list.txt";
    test::WriteBytes(target, "old content");
    test::fs::permissions(folder.Path(), test::fs::perms::owner_read | test::fs::perms::owner_exec);
    const Status written = WriteFileAtomically(target, Writing("new"));
    test::fs::permissions(folder.Path(), test::fs::perms::owner_all);
    EXPECT_FALSE(written.ok());
    EXPECT_NE(written.message.find(target.string()), std::string::npos);
    EXPECT_NE(written.message.find("Permission denied"), std::string::npos) << written.message;
    EXPECT_EQ(test::ReadBytes(target), "old content");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"list.txt"});
}

TEST(AtomicFileTest, ReadsWholeFilesAndNamesTheOnesItCannot) {
    test::TempFolder folder;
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
