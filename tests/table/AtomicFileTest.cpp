// SPDX-License-Identifier: GPL-3.0-or-later
#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>

#include "FileTestSupport.h"

namespace murvo {
namespace {

using namespace std::string_literals;
using test::fs::path;

// Checks that a save either replaces its target completely or leaves it alone, using real files in
// a temporary folder that each test makes for itself. A test prepares the target, gives
// WriteFileAtomically a callback that writes to a stream, and then compares the status, the
// target's bytes or mode, and the folder's names, where a forgotten temporary file would show.
// FIFOs and devices are written in place and must keep their type. Forked processes and a thread
// stand in for other programs: a reader, a writer that has ended, and one still in the middle of
// its save.
std::function<Status(std::ostream&)> Writing(const std::string& bytes) {
    // Captured by copy, because the case tables below keep the callback after the string it was
    // made from is gone.
    return [bytes](std::ostream& out) {
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return Status::Ok();
    };
}

TEST(AtomicFileTest, CreatesOrReplacesTheTargetAndLeavesNothingElse) {
    test::TempFolder folder;
    const path target = folder / "list.txt";
    // The carriage return, the zero byte and 0xff would expose a text conversion or a C string on
    // the way; the s suffix keeps the zero byte from ending the literal. With the 3 MiB of x the
    // content is 3145733 bytes long.
    const std::string bytes = "A\r\n\0\xff"s + std::string(3 << 20, 'x');
    // This save finds no target and creates it; the next one has to replace it.
    ASSERT_TRUE(WriteFileAtomically(target, Writing("first")).ok());
    ASSERT_TRUE(WriteFileAtomically(target, Writing(bytes)).ok());
    EXPECT_EQ(test::ReadBytes(target), bytes);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"list.txt"});
}

TEST(AtomicFileTest, AReplacedFileKeepsItsPermissions) {
    test::TempFolder folder;
    const path target = folder / "list.txt";
    test::WriteBytes(target, "old");
    // This is mode 0640. A new file under the common umask 022 would get 0644, so the mode
    // survives only if the save carries it over from the old file.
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
    // The callback reports success although its stream has failed, so the save has to look at the
    // stream's state and not just at the returned status.
    const auto failingStream = [](std::ostream& out) {
        out << "half";
        out.setstate(std::ios::badbit);
        return Status::Ok();
    };
    // The reverse case: the stream is still good, but half the content is written when the
    // callback refuses, and that half must not reach the target.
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
        // A reason that comes from the callback may stand without a path; the failures the save
        // finds itself must name the target as the caller gave it.
        if (written.message != "the writer's own reason") {
            EXPECT_NE(written.message.find((folder / c.target).string()), std::string::npos) << written.message;
        }
        EXPECT_EQ(test::ReadBytes(folder / "existing.txt"), "old content");
        EXPECT_EQ(folder.Names(), before);
        // Looks inside the folder as well, since a save that took it for a destination could have
        // put a file there.
        EXPECT_TRUE(test::fs::is_empty(folder / "sub"));
    }
}

TEST(AtomicFileTest, AFolderWithoutWritePermissionIsReported) {
    if (test::RunningAsRoot()) GTEST_SKIP() << "root writes into any folder";
    test::TempFolder folder;
    const path target = folder / "list.txt";
    test::WriteBytes(target, "old content");
    // Mode 0500 lets the owner list and enter the folder but not create or rename anything in it,
    // although list.txt itself stays writable.
    test::fs::permissions(folder.Path(), test::fs::perms::owner_read | test::fs::perms::owner_exec);
    const Status written = WriteFileAtomically(target, Writing("new"));
    // Given back right after the save, because deleting list.txt later needs write permission on
    // its folder.
    test::fs::permissions(folder.Path(), test::fs::perms::owner_all);
    EXPECT_FALSE(written.ok());
    EXPECT_NE(written.message.find(target.string()), std::string::npos);
    EXPECT_NE(written.message.find("Permission denied"), std::string::npos) << written.message;
    EXPECT_EQ(test::ReadBytes(target), "old content");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"list.txt"});
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The names of `folder` that are temporary files of saves.
std::vector<std::string> Temporaries(const path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : test::fs::directory_iterator(folder))
        if (Contains(entry.path().filename().string(), ".tmp-")) found.push_back(entry.path().filename().string());
    return found;
}

// A save through a chain of links replaces the file at its end, in that file's folder, and
// leaves every link as it was.
struct LinkCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> links;  // link -> what it holds, in order
    const char* saved;                                       // the name given to the save
    const char* file;                                        // the file it must reach
    bool absolute;                                           // the last link names its file by an absolute path
};

// GoogleTest finds this function through the argument's namespace and prints the case's name
// instead of the bytes of the struct.
void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

class LinkTargetTest : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkTargetTest, ReplacesTheFileAtTheEndAndKeepsTheLinks) {
    const LinkCase& c = GetParam();
    test::TempFolder folder;
    for (const char* sub : {"a", "b", "c"}) test::fs::create_directory(folder / sub);
    test::WriteBytes(folder / "c/real.txt", "old content");
    for (std::size_t i = 0; i < c.links.size(); ++i) {
        const bool last = i + 1 == c.links.size();
        // A relative link is resolved from the folder it lies in, so "../b/hop" in a leads to
        // b/hop. In the Absolute case the table leaves the last link empty, because the temporary
        // folder's path is known only here: b/hop then holds the full path of c/real.txt, while
        // a/list.txt stays relative.
        const path to = last && c.absolute ? folder / c.file : path(c.links[i].second);
        test::fs::create_symlink(to, folder / c.links[i].first);
    }
    // Lists all three folders with their prefix, so a temporary file left beside a link shows just
    // as one left beside the real file does.
    const auto names = [&] {
        std::vector<std::string> all;
        for (const char* sub : {"a", "b", "c"})
            for (const auto& entry : test::fs::directory_iterator(folder / sub))
                all.push_back(std::string(sub) + "/" + entry.path().filename().string());
        std::sort(all.begin(), all.end());
        return all;
    };
    std::vector<std::string> before = names();
    // In the Dangling case the save creates c/new.txt, so that name is added to what is expected
    // afterwards; the other cases must end with the names they began with.
    if (!test::fs::exists(folder / c.file)) before.push_back(c.file);
    std::sort(before.begin(), before.end());

    const Status written = WriteFileAtomically(folder / c.saved, Writing("new"));
    ASSERT_TRUE(written.ok()) << written.message;
    EXPECT_EQ(test::ReadBytes(folder / c.file), "new");
    // symlink_status does not follow links, so this fails if the file at the end has itself become
    // a link; in the loop below it tells whether a link was replaced by a file.
    EXPECT_TRUE(test::fs::is_regular_file(test::fs::symlink_status(folder / c.file)));
    for (const auto& [link, holds] : c.links)
        EXPECT_TRUE(test::fs::is_symlink(test::fs::symlink_status(folder / link)));
    EXPECT_EQ(names(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkTargetTest,
    testing::Values(
        LinkCase{"Beside", {{"c/list.txt", "real.txt"}}, "c/list.txt", "c/real.txt", false},
        LinkCase{"Chain", {{"a/list.txt", "../b/hop"}, {"b/hop", "../c/real.txt"}}, "a/list.txt", "c/real.txt", false},
        LinkCase{"Absolute", {{"a/list.txt", "../b/hop"}, {"b/hop", ""}}, "a/list.txt", "c/real.txt", true},
        LinkCase{"Dangling", {{"a/list.txt", "../c/new.txt"}}, "a/list.txt", "c/new.txt", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AtomicFileTest, LinksThatLeadNowhereWritableAreRefused) {
    struct Case {
        const char* name;
        const char* holds;
        const char* reason;
    };
    const Case cases[] = {
        {"a loop", "loop", "Too many levels of symbolic links"},
        {"a folder", "sub", "it is a folder"},
        {"a missing folder", "missing/list.txt", "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        test::fs::create_directory(folder / "sub");
        // The link is called loop in each case and only its content changes. Holding its own name,
        // it leads back to itself and can never be resolved.
        test::fs::create_symlink(c.holds, folder / "loop");
        const std::vector<std::string> before = folder.Names();
        const Status written = WriteFileAtomically(folder / "loop", Writing("new"));
        EXPECT_FALSE(written.ok());
        EXPECT_TRUE(Contains(written.message, (folder / "loop").string())) << written.message;
        EXPECT_TRUE(Contains(written.message, c.reason)) << written.message;
        EXPECT_EQ(folder.Names(), before);
        EXPECT_TRUE(test::fs::is_empty(folder / "sub"));
    }
}

// A FIFO gets the bytes as a stream, read by whoever opened it, and stays a FIFO.
TEST(AtomicFileTest, WritesIntoAFifoThatAProgramReads) {
    test::TempFolder folder;
    const path fifo = folder / "out.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string bytes(1 << 20, 'f');  // more than the pipe holds at once
    std::string read;
    // Opening a FIFO for reading normally waits for a writer, and a writer waits while the pipe is
    // full, so the two ends have to run at the same time.
    std::thread reader([&] { read = test::ReadBytes(fifo); });
    const Status written = WriteFileAtomically(fifo, Writing(bytes));
    // Joined before any assertion can return: destroying a thread that is still joinable ends the
    // program, and the string belongs to the reader until it finishes.
    reader.join();
    ASSERT_TRUE(written.ok()) << written.message;
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of a megabyte.
    EXPECT_TRUE(read == bytes);
    EXPECT_TRUE(test::fs::is_fifo(test::fs::symlink_status(fifo)));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.txt"});
}

// Nobody reads: the save gives up after a few seconds instead of waiting for good.
TEST(AtomicFileTest, AFifoThatNobodyReadsIsReported) {
    test::TempFolder folder;
    const path fifo = folder / "out.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const Status written = WriteFileAtomically(fifo, Writing("new"));
    EXPECT_FALSE(written.ok());
    EXPECT_TRUE(Contains(written.message, fifo.string())) << written.message;
    EXPECT_TRUE(Contains(written.message, "no program opened the FIFO for reading")) << written.message;
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.txt"});
}

// A device of the test's own (the null device's numbers) takes the bytes and stays a device.
TEST(AtomicFileTest, WritesIntoADeviceWithoutReplacingIt) {
    test::TempFolder folder;
    const path device = folder / "null";
    // Making a device node takes a privilege that ordinary users lack, so a refusal skips the
    // test.
    if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
        GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
    const Status written = WriteFileAtomically(device, Writing(std::string(1 << 20, 'd')));
    ASSERT_TRUE(written.ok()) << written.message;
    // The null device discards what it gets, so the bytes cannot be read back; the type and the
    // folder's names are what can be checked.
    EXPECT_TRUE(test::fs::is_character_file(test::fs::symlink_status(device)));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"null"});
}

// The mode of the temporary file, seen from inside the write.
mode_t TemporaryModeDuringWrite(const path& target, mode_t& seen) {
    // The callback runs while the temporary file lies beside the target, so its mode can be read
    // there. That mode goes out through the seen parameter; the return value is the mode of the
    // finished target.
    const Status written = WriteFileAtomically(target, [&](std::ostream& out) {
        const std::vector<std::string> temporaries = Temporaries(target.parent_path());
        EXPECT_EQ(temporaries.size(), 1u);
        struct stat status {};
        if (!temporaries.empty()) ::stat((target.parent_path() / temporaries[0]).c_str(), &status);
        // The mask drops the file type and keeps the permission and special bits: 0100600 for a
        // regular file becomes 0600.
        seen = status.st_mode & 07777;
        out << "new";
        return Status::Ok();
    });
    EXPECT_TRUE(written.ok()) << written.message;
    struct stat after {};
    ::stat(target.c_str(), &after);
    return after.st_mode & 07777;
}

// While it is written, the new content is no more readable than the old was, and afterwards
// the file has the old mode; a new file the usual mode under the umask.
TEST(AtomicFileTest, TheTemporaryFileIsNoMoreReadableThanTheTarget) {
    struct Case {
        const char* name;
        mode_t existing;  // 0 for a new file
        mode_t umask;
        mode_t expected;
    };
    // An existing file's mode must not pass through the umask: 0664 stays 0664 under 077. A new
    // file starts from 0666, which gives 0666 & ~022 = 0644 and 0666 & ~077 = 0600.
    const Case cases[] = {
        {"private file", 0600, 022, 0600},     {"shared file", 0664, 077, 0664},
        {"read-only file", 0444, 022, 0444},   {"new file, umask 022", 0, 022, 0644},
        {"new file, umask 077", 0, 077, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const path target = folder / "list.txt";
        if (c.existing != 0) {
            test::WriteBytes(target, "old");
            ::chmod(target.c_str(), c.existing);
        }
        // Set after the old file is made, so that it affects the save alone. The umask belongs to
        // the whole process and is put back before the next case.
        const mode_t oldMask = ::umask(c.umask);
        mode_t during = 0;
        const mode_t after = TemporaryModeDuringWrite(target, during);
        ::umask(oldMask);
        EXPECT_EQ(after, c.expected);
        // Keeps the group and other bits that the finished file will not have. With 0644 expected,
        // a temporary file of 0644 gives 0, but one of 0664 gives 0020 and fails.
        EXPECT_EQ(during & 0077 & ~c.expected, 0u) << std::oct << during;
        // Stricter than the check above: while a 0664 file is replaced, a temporary file of 0664
        // would pass there and fails here.
        if (c.existing != 0) {
            EXPECT_EQ(during & 0077, 0u) << "a replacement is the owner's alone until it is complete";
        }
    }
}

TEST(AtomicFileTest, RootKeepsTheOwnerOfTheFileItReplaces) {
    if (!test::RunningAsRoot()) GTEST_SKIP() << "only root gives a file to another user";
    test::TempFolder folder;
    const path target = folder / "list.txt";
    test::WriteBytes(target, "old");
    // What root creates belongs to root, so these numbers are found afterwards only if the save
    // hands them on to the new file.
    ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    ASSERT_TRUE(WriteFileAtomically(target, Writing("new")).ok());
    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, 65534u);
    EXPECT_EQ(after.st_gid, 65534u);
}

TEST(AtomicFileTest, SavesUnderTheLongestNameTheFileSystemTakes) {
    test::TempFolder folder;
    // Common Linux file systems take names of up to 255 bytes, so a temporary name that adds
    // anything to the full target name would not fit.
    const std::string longest(255, 'n');
    ASSERT_TRUE(WriteFileAtomically(folder / longest, Writing("first")).ok());
    ASSERT_TRUE(WriteFileAtomically(folder / longest, Writing("second")).ok());
    EXPECT_EQ(test::ReadBytes(folder / longest), "second");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{longest});

    const Status tooLong = WriteFileAtomically(folder / (longest + "x"), Writing("new"));
    EXPECT_FALSE(tooLong.ok());
    EXPECT_TRUE(Contains(tooLong.message, "File name too long")) << tooLong.message;
    EXPECT_EQ(folder.Names(), std::vector<std::string>{longest});
}

// The number of a process that has ended.
pid_t EndedProcess() {
    const pid_t child = ::fork();
    // Leaves by _exit, which runs no exit handlers and flushes no buffers copied from the test
    // process.
    if (child == 0) ::_exit(0);
    // Until it is waited for, an ended child remains as a zombie and its number still counts as a
    // process.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// A temporary file whose writer has ended is removed by the next save of its target; one whose
// lock a process still holds stays, and so do those of other targets.
TEST(AtomicFileTest, TheNextSaveRemovesTemporaryFilesWhoseWriterIsGone) {
    test::TempFolder folder;
    const path target = folder / "list.txt";
    test::WriteBytes(target, "old");
    const std::string ended = std::to_string(EndedProcess());
    // All three names carry the ended process's number. The second differs from the first only in
    // its last part and in the lock taken below, the third only in its target.
    const std::string stale = TemporaryFilePrefix("list.txt") + ended + "-abcdef";
    const std::string locked = TemporaryFilePrefix("list.txt") + ended + "-ghijkl";
    const std::string otherTarget = TemporaryFilePrefix("other.txt") + ended + "-abcdef";
    for (const std::string& name : {stale, locked, otherTarget}) test::WriteBytes(folder / name, "half a wri");
    // A flock lock belongs to the open file and not to the process, so the save finds it held even
    // though the same process took it.
    const int held = ::open((folder / locked).c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ASSERT_TRUE(WriteFileAtomically(target, Writing("new")).ok());
    std::vector<std::string> expected = {"list.txt", locked, otherTarget};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.Names(), expected);

    ::close(held);
    // Closing the descriptor gave up the lock, so this save removes that file too, while the other
    // target's file stays.
    ASSERT_TRUE(WriteFileAtomically(target, Writing("newer")).ok());
    expected = {"list.txt", otherTarget};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.Names(), expected);
}

// Another process in the middle of a save of the same target keeps its temporary file, and
// its save ends well after a save of this process went through meanwhile.
TEST(AtomicFileTest, ALiveWritersTemporaryFileIsNeverRemoved) {
    test::TempFolder folder;
    const path target = folder / "list.txt";
    test::WriteBytes(target, "old");
    // One pipe tells the parent that the child is inside its save, the other tells the child to go
    // on. This fixes the order without any waiting by the clock.
    int started[2];
    int resume[2];
    ASSERT_EQ(::pipe(started), 0);
    ASSERT_EQ(::pipe(resume), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const Status saved = WriteFileAtomically(target, [&](std::ostream& out) {
            out << "from the other process";
            char byte = 's';
            // The child stops here with its temporary file half written until the parent sends a
            // byte. Exit code 2 marks a broken pipe, 1 a failed save.
            if (::write(started[1], &byte, 1) != 1 || ::read(resume[0], &byte, 1) != 1) ::_exit(2);
            return Status::Ok();
        });
        ::_exit(saved.ok() ? 0 : 1);
    }
    char byte = 0;
    // Returns once the child's callback has run this far, so the temporary file counted next is
    // the child's.
    ASSERT_EQ(::read(started[0], &byte, 1), 1);
    ASSERT_EQ(Temporaries(folder.Path()).size(), 1u);

    EXPECT_TRUE(WriteFileAtomically(target, Writing("from this process")).ok());
    EXPECT_EQ(Temporaries(folder.Path()).size(), 1u) << "the other writer's file was removed";

    ASSERT_EQ(::write(resume[1], &byte, 1), 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The child finishes last, so its content replaces what this process saved in between.
    EXPECT_EQ(test::ReadBytes(target), "from the other process");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"list.txt"});
    for (int fd : {started[0], started[1], resume[0], resume[1]}) ::close(fd);
}

}  // namespace
}  // namespace murvo
