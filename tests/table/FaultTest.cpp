// SPDX-License-Identifier: GPL-3.0-or-later
// Saves under faults: a folder that cannot be written, a folder that is gone, a disk that
// fills up part-way, a stream that stops taking bytes, a process killed in the middle. Each
// time an existing target keeps its old bytes or gets all the new ones, never a mix, and a
// failure that the save saw leaves no temporary file behind.
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <thread>

#include "AtomicFile.h"
#include "FaultInjection.h"
#include "FileHandling.h"
#include "FileTestSupport.h"
#include "GameTableFile.h"
#include "LinePairFile.h"

namespace murvo {
namespace {

using fault::NamesIn;
using test::Entries;
using test::TempFolder;
using test::fs::path;
namespace fs = std::filesystem;

// Entries of plain bytes, `count` of them, the texts differing with `seed`.
Entries NumberedEntries(std::size_t count, int seed) {
    Entries entries(count);
    char id[64];
    char value[128];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(id, sizeof id, "entry.%d.%zu", seed, i);
        std::snprintf(value, sizeof value, "Value %zu of table %d%.*s~2^", i * 7919 + static_cast<std::size_t>(seed),
                      seed, static_cast<int>(i % 60),
                      "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
        entries[i] = {id, value};
    }
    return entries;
}

std::string GameFileOf(const Entries& entries) {
    std::ostringstream out;
    EXPECT_TRUE(WriteGameTable(out, test::TableOf(entries), static_cast<std::uint32_t>(entries.size()), "game").ok());
    return out.str();
}

Status CopyThroughFileHandling(const path& source, const path& target) {
    FileHandling files;
    return files.CopyFileBytes(source.string(), target.string());
}

// One way the editor writes a file. `source` is a file that holds `Bytes` of the same
// entries, for the copy.
struct SaveRoad {
    const char* name;
    std::string (*bytes)(const Entries& entries);
    Status (*save)(const path& target, const StringTable& table, const path& source);
};

void PrintTo(const SaveRoad& road, std::ostream* out) { *out << road.name; }

const SaveRoad kRoads[] = {
    {"Text", test::LinePairText,
     [](const path& target, const StringTable& table, const path&) {
         return WriteLinePairFile(target, table, static_cast<std::uint32_t>(table.GetItemCount()));
     }},
    {"Game", GameFileOf,
     [](const path& target, const StringTable& table, const path&) {
         return WriteGameTableFile(target, table, static_cast<std::uint32_t>(table.GetItemCount()));
     }},
    {"Copy", test::LinePairText,
     [](const path& target, const StringTable&, const path& source) {
         return CopyThroughFileHandling(source, target);
     }},
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0) return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

std::string ReadAll(int fd) {
    std::string bytes;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(got));
    return bytes;
}

// Root writes into folders without write permission. To see the permission hold, the save
// runs in a child that has become the unprivileged user "nobody"; nothing when it cannot.
std::optional<Status> SaveAsUnprivilegedUser(const std::function<Status()>& save) {
    constexpr uid_t kNobody = 65534;
    int channel[2];
    if (::pipe(channel) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string reply = "!";
        if (::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0) {
            const Status saved = save();
            reply = (saved.ok() ? "+" : "-") + saved.message;
        }
        WriteAll(channel[1], reply);
        ::_exit(0);
    }
    ::close(channel[1]);
    const std::string reply = ReadAll(channel[0]);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (reply.empty() || reply[0] == '!') return std::nullopt;
    return reply[0] == '+' ? Status::Ok() : Status::Fail(reply.substr(1));
}

enum class Fault { kFolderIsAFile, kFolderRemoved, kFolderReadOnly, kDiskFull, kFileSizeLimit };

struct FaultCase {
    const char* name;
    Fault fault;
    const char* reason;  // what the message says, in the system's words where it has them
};

const FaultCase kFaults[] = {
    {"FolderIsAFile", Fault::kFolderIsAFile, "is not a folder"},
    {"FolderRemoved", Fault::kFolderRemoved, "does not exist"},
    {"FolderReadOnly", Fault::kFolderReadOnly, "Permission denied"},
    {"DiskFull", Fault::kDiskFull, "No space left on device"},
    {"FileSizeLimit", Fault::kFileSizeLimit, "File too large"},
};

class SaveRoadFaultTest : public testing::TestWithParam<std::tuple<SaveRoad, FaultCase>> {
protected:
    const SaveRoad& Road() const { return std::get<0>(GetParam()); }
    const FaultCase& Fault() const { return std::get<1>(GetParam()); }

    TempFolder folder;
    const Entries oldEntries = NumberedEntries(3, 1);
    // Larger than the small disk and the file size limit below.
    const Entries newEntries = NumberedEntries(4000, 2);
};

TEST_P(SaveRoadFaultTest, KeepsTheOldBytesAndNoTemporary) {
    const std::string oldBytes = Road().bytes(oldEntries);
    const StringTable table = test::TableOf(newEntries);
    const path source = folder / "source.txt";
    test::WriteBytes(source, Road().bytes(newEntries));
    const std::string name = "MurvoList.out";

    path watched;  // the folder that must hold the same names afterwards
    path target;
    std::optional<fault::ScopedSmallDisk> disk;
    switch (Fault().fault) {
    case Fault::kFolderIsAFile:
        test::WriteBytes(folder / "plain", "a file");
        watched = folder.Path();
        target = folder / "plain" / name;
        break;
    case Fault::kFolderRemoved:
        // Chosen while it existed, removed before the write.
        watched = folder.Path();
        target = folder / "chosen" / name;
        fs::create_directory(folder / "chosen");
        test::WriteBytes(target, oldBytes);
        fs::remove_all(folder / "chosen");
        break;
    case Fault::kFolderReadOnly:
        watched = folder / "locked";
        target = watched / name;
        fs::create_directory(watched);
        test::WriteBytes(target, oldBytes);
        fs::permissions(watched, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        break;
    case Fault::kDiskFull:
        watched = folder / "small";
        disk.emplace(watched, "64k");
        if (!disk->Mounted()) GTEST_SKIP() << "no memory file system can be mounted here: " << disk->WhyNot();
        target = watched / name;
        test::WriteBytes(target, oldBytes);
        break;
    case Fault::kFileSizeLimit:
        watched = folder.Path();
        target = folder / name;
        test::WriteBytes(target, oldBytes);
        break;
    }
    const bool existed = fs::exists(target);
    const std::vector<std::string> before = NamesIn(watched);

    const auto save = [&] { return Road().save(target, table, source); };
    Status saved;
    if (Fault().fault == Fault::kFolderReadOnly && test::RunningAsRoot()) {
        const std::optional<Status> unprivileged = SaveAsUnprivilegedUser(save);
        if (!unprivileged) GTEST_SKIP() << "cannot run as an unprivileged user, and root ignores folder permissions";
        saved = *unprivileged;
    } else if (Fault().fault == Fault::kFileSizeLimit) {
        fault::ScopedFileSizeLimit limit(16 * 1024);
        saved = save();
    } else {
        saved = save();
    }

    EXPECT_FALSE(saved.ok());
    EXPECT_TRUE(Contains(saved.message, target.string())) << saved.message;
    EXPECT_TRUE(Contains(saved.message, Fault().reason)) << saved.message;
    if (existed) {
        EXPECT_EQ(test::ReadBytes(target), oldBytes);
    } else {
        EXPECT_FALSE(fs::exists(target));
    }
    EXPECT_EQ(NamesIn(watched), before) << "a temporary file was left behind";
    std::error_code ignored;
    fs::permissions(folder / "locked", fs::perms::owner_all, fs::perm_options::add, ignored);
}

INSTANTIATE_TEST_SUITE_P(RoadsAndFaults, SaveRoadFaultTest,
                         testing::Combine(testing::ValuesIn(kRoads), testing::ValuesIn(kFaults)), [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

// A file this user may not write is refused as a shell's `>` refuses it, even in a folder
// where the user could put a file of the same name in its place; it keeps its bytes.
class UnwritableTargetTest : public testing::TestWithParam<SaveRoad> {};

TEST_P(UnwritableTargetTest, IsRefusedAndKeepsItsBytes) {
    const SaveRoad& road = GetParam();
    TempFolder folder;
    fs::permissions(folder.Path(), fs::perms::all);
    const path target = folder / "MurvoList.out";
    const path source = folder / "source.txt";
    const std::string oldBytes = road.bytes(NumberedEntries(3, 1));
    const Entries newEntries = NumberedEntries(5, 2);
    test::WriteBytes(source, road.bytes(newEntries));
    test::WriteBytes(target, oldBytes);
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::vector<std::string> before = NamesIn(folder.Path());

    const StringTable table = test::TableOf(newEntries);
    const auto save = [&] { return road.save(target, table, source); };
    // Root writes any file, as its shell's `>` does; the refusal is seen as another user.
    std::optional<Status> saved = test::RunningAsRoot() ? SaveAsUnprivilegedUser(save) : save();
    if (!saved) GTEST_SKIP() << "cannot run as an unprivileged user";
    EXPECT_FALSE(saved->ok());
    EXPECT_TRUE(Contains(saved->message, target.string())) << saved->message;
    EXPECT_TRUE(Contains(saved->message, "Permission denied")) << saved->message;
    EXPECT_EQ(test::ReadBytes(target), oldBytes);
    EXPECT_EQ(NamesIn(folder.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(Roads, UnwritableTargetTest, testing::ValuesIn(kRoads),
                         [](const auto& info) { return std::string(info.param.name); });

// After the rename the folder is synced, so that a power cut keeps the rename; a sync that
// fails is reported, with the new bytes in place and no temporary file left.
class FolderSyncTest : public testing::TestWithParam<SaveRoad> {
protected:
    void TearDown() override { SetFolderSyncForTesting({}); }
};

TEST_P(FolderSyncTest, TheFolderIsSyncedAfterTheRenameAndAFailureIsReported) {
    const SaveRoad& road = GetParam();
    TempFolder folder;
    const path target = folder / "MurvoList.out";
    const path source = folder / "source.txt";
    for (const int failure : {0, EIO}) {
        SCOPED_TRACE(failure);
        const Entries newEntries = NumberedEntries(4, failure);
        const std::string newBytes = road.bytes(newEntries);
        test::WriteBytes(source, newBytes);
        test::WriteBytes(target, road.bytes(NumberedEntries(2, 9)));
        std::vector<std::string> synced;
        SetFolderSyncForTesting([&](int fd) {
            char link[4096] = {};
            const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
            synced.push_back(std::string(link, static_cast<std::size_t>(std::max<ssize_t>(length, 0))) + "=" +
                             (test::ReadBytes(target) == newBytes ? "new" : "old"));
            return failure;
        });
        const Status saved = road.save(target, test::TableOf(newEntries), source);
        SetFolderSyncForTesting({});
        EXPECT_EQ(synced, std::vector<std::string>{fs::canonical(folder.Path()).string() + "=new"});
        EXPECT_EQ(saved.ok(), failure == 0) << saved.message;
        if (failure != 0) {
            EXPECT_TRUE(Contains(saved.message, target.string())) << saved.message;
            EXPECT_TRUE(Contains(saved.message, "did not reach the disk (Input/output error)")) << saved.message;
        }
        EXPECT_EQ(test::ReadBytes(target), newBytes);
        EXPECT_EQ(NamesIn(folder.Path()), (std::vector<std::string>{"MurvoList.out", "source.txt"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, FolderSyncTest, testing::ValuesIn(kRoads),
                         [](const auto& info) { return std::string(info.param.name); });

// The folder disappears while the bytes are being written: the rename finds nothing to move
// and says so; no partial target appears, not even in a folder of the same name made anew.
TEST(SaveFaultTest, FolderRemovedDuringTheWriteIsReported) {
    for (const bool remade : {false, true}) {
        SCOPED_TRACE(remade ? "the folder is made anew" : "the folder stays gone");
        TempFolder folder;
        const path chosen = folder / "chosen";
        fs::create_directory(chosen);
        const path target = chosen / "list.txt";
        test::WriteBytes(target, "old content");

        const Status saved = WriteFileAtomically(target, [&](std::ostream& out) {
            out << "the first half, ";
            fs::remove_all(chosen);
            if (remade) fs::create_directory(chosen);
            out << "the second half";
            return Status::Ok();
        });
        EXPECT_FALSE(saved.ok());
        EXPECT_TRUE(Contains(saved.message, target.string())) << saved.message;
        EXPECT_TRUE(Contains(saved.message, "No such file or directory")) << saved.message;
        EXPECT_EQ(fs::exists(chosen), remade);
        if (remade) {
            EXPECT_TRUE(fs::is_empty(chosen));
        }
    }
}

// Takes `limit` bytes, then refuses every further byte, as a stream on a full disk does.
class StreamFailingAfter : public std::streambuf {
public:
    explicit StreamFailingAfter(std::size_t limit) : limit_(limit) {}
    const std::string& Taken() const { return taken_; }

protected:
    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
        const std::size_t taken = std::min(limit_ - taken_.size(), static_cast<std::size_t>(count));
        taken_.append(bytes, taken);
        return static_cast<std::streamsize>(taken);
    }
    int_type overflow(int_type byte) override {
        if (traits_type::eq_int_type(byte, traits_type::eof())) return traits_type::not_eof(byte);
        if (taken_.size() >= limit_) return traits_type::eof();
        taken_ += traits_type::to_char_type(byte);
        return byte;
    }

private:
    std::size_t limit_;
    std::string taken_;
};

// The writers over streams report a stream that stops taking bytes anywhere in the output,
// under the name they were given, and succeed when every byte fits.
TEST(SaveFaultTest, WritersReportAStreamThatStopsPartWay) {
    // Over 3 MiB of output, so that the writers' block buffering is crossed several times.
    const Entries entries = NumberedEntries(60000, 3);
    const StringTable table = test::TableOf(entries);
    const auto count = static_cast<std::uint32_t>(entries.size());
    const std::string gameBytes = GameFileOf(entries);
    struct Writer {
        const char* name;
        std::string expected;
        std::function<Status(std::ostream&)> write;
    };
    const Writer writers[] = {
        {"line pairs", test::LinePairText(entries),
         [&](std::ostream& out) { return WriteLinePairs(out, table, count, "/data/list.txt"); }},
        {"game file", gameBytes,
         [&](std::ostream& out) { return WriteGameTable(out, table, count, "/data/list.txt"); }},
        {"game file as line pairs", test::LinePairText(entries),
         [&](std::ostream& out) {
             std::istringstream in(gameBytes);
             GameFileConverter converter;
             if (Status opened = converter.Open(in, gameBytes.size(), "MurvoIn.bin"); !opened.ok()) return opened;
             return converter.WriteLinePairs(out, "/data/list.txt");
         }},
    };
    for (const Writer& writer : writers) {
        const std::size_t total = writer.expected.size();
        ASSERT_GT(total, std::size_t{3} << 20);
        for (const std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{12}, std::size_t{1} << 20,
                                        (std::size_t{1} << 20) + 1, total / 2, total - 1, total}) {
            SCOPED_TRACE(std::string(writer.name) + ", stopping after " + std::to_string(limit) + " bytes");
            StreamFailingAfter sink(limit);
            std::ostream out(&sink);
            const Status written = writer.write(out);
            if (limit == total) {
                EXPECT_TRUE(written.ok()) << written.message;
                EXPECT_TRUE(sink.Taken() == writer.expected);
            } else {
                EXPECT_FALSE(written.ok());
                EXPECT_EQ(written.message, "Cannot write /data/list.txt: write error.");
                EXPECT_TRUE(writer.expected.compare(0, sink.Taken().size(), sink.Taken()) == 0);
            }
        }
    }
}

// The process is killed at a different moment of each save of a large table over an existing
// target. Afterwards the target holds exactly the bytes it had or all of the new ones; a kill
// may leave a temporary file, never a partial target, and the next save removes it.
class KillDuringSaveTest : public testing::TestWithParam<SaveRoad> {};

// Saves `table` (or copies `source`) over `target` in a child and, unless `delay` is empty,
// kills it with SIGKILL that long after the save began.
fault::KillOutcome SaveInChild(const SaveRoad& road, const path& target, const StringTable& table, const path& source,
                               std::optional<fault::Clock::duration> delay, fault::Clock::duration* saving = nullptr) {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        WriteAll(ready[1], "s");
        const Status saved = road.save(target, table, source);
        ::_exit(saved.ok() ? 0 : 1);
    }
    ::close(ready[1]);
    char started = 0;
    EXPECT_EQ(::read(ready[0], &started, 1), 1);
    ::close(ready[0]);
    const fault::Clock::time_point start = fault::Clock::now();
    if (delay) {
        std::this_thread::sleep_for(*delay);
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (saving != nullptr) *saving = fault::Clock::now() - start;
    return {WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

// Two large tables of about 8 MB of text each, built once for every road.
struct LargeTables {
    Entries entries[2] = {NumberedEntries(100000, 4), NumberedEntries(100000, 5)};
    StringTable tables[2] = {test::TableOf(entries[0]), test::TableOf(entries[1])};
};

const LargeTables& Large() {
    static const LargeTables* const large = new LargeTables;
    return *large;
}

TEST_P(KillDuringSaveTest, TargetHoldsItsOldOrAllItsNewBytesAfterEveryKill) {
    const SaveRoad& road = GetParam();
    TempFolder folder;
    const Entries(&entries)[2] = Large().entries;
    const StringTable(&tables)[2] = Large().tables;
    const std::string bytes[2] = {road.bytes(entries[0]), road.bytes(entries[1])};
    const path sources[2] = {folder / "source0", folder / "source1"};
    test::WriteBytes(sources[0], bytes[0]);
    test::WriteBytes(sources[1], bytes[1]);
    const path target = folder / "MurvoTarget";
    test::WriteBytes(target, bytes[0]);

    // How long an undisturbed save takes here sets the moments of the kills.
    fault::Clock::duration saveTime{};
    ASSERT_TRUE(SaveInChild(road, target, tables[1], sources[1], std::nullopt, &saveTime).saved);
    ASSERT_EQ(test::ReadBytes(target), bytes[1]);

    const fault::KillTrials trials =
        fault::KillSavesAtDifferentMoments(target, bytes, 1, saveTime, [&](int table, fault::Clock::duration delay) {
            return SaveInChild(road, target, tables[table], sources[table], delay);
        });
    if (HasFailure()) return;

    // A kill leaves at most temporary files, never anything under the target's name.
    const std::string temporaryPrefix = TemporaryFilePrefix(target.filename().string());
    std::vector<std::string> leftovers;
    for (const std::string& name : NamesIn(folder.Path()))
        if (name.rfind(temporaryPrefix, 0) == 0) leftovers.push_back(name);
    EXPECT_EQ(NamesIn(folder.Path()).size(), leftovers.size() + 3)
        << "only the sources, the target and temporary files";

    // The next save removes what the killed ones left and leaves nothing of its own.
    const int saving = 1 - trials.held;
    const Status saved = road.save(target, tables[saving], sources[saving]);
    ASSERT_TRUE(saved.ok()) << saved.message;
    EXPECT_TRUE(test::ReadBytes(target) == bytes[saving]);
    EXPECT_EQ(NamesIn(folder.Path()), (std::vector<std::string>{target.filename().string(), "source0", "source1"}));
}

INSTANTIATE_TEST_SUITE_P(Roads, KillDuringSaveTest, testing::ValuesIn(kRoads),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace murvo
