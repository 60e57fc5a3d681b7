// SPDX-License-Identifier: GPL-3.0-or-later
// The window's save commands under faults. Whatever goes wrong, the user is told which file
// and why, an existing target keeps its old bytes, no temporary file stays behind, and the
// table stays as it was, still marked as holding unsaved changes.
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "AtomicFile.h"
#include "FaultInjection.h"
#include "GameTableFile.h"
#include "MainWindowFixture.h"

namespace {

namespace fs = std::filesystem;

// Runs the two save commands against failing and unusual targets and compares the messages, the
// bytes on disk, the leftover files and the modified mark. The first two suites save inside the
// test process through the main window, with the file dialog answered from a script. The last two
// start a helper editor as its own process, since giving up root or dying by SIGKILL would cripple
// or end the test itself. Cases that need privileges or a mount skip themselves where those are
// missing.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Answers from the script, then runs `afterFileDialog`: what happens between the user's
// choice and the write.
class PromptsWithPause : public ScriptedPrompts {
public:
    std::optional<std::string> FileDialog(QWidget* owner, const platform::FileDialogRequest& request) override {
        // The answer is taken before the hook runs, so the hook can change the disk after the path
        // is chosen and before the save command gets it.
        std::optional<std::string> answer = ScriptedPrompts::FileDialog(owner, request);
        if (afterFileDialog) afterFileDialog();
        return answer;
    }
    std::function<void()> afterFileDialog;
};

enum class Fault { kFolderIsAFile, kFolderRemovedAfterTheDialog, kFolderReadOnly, kDiskFull, kFileSizeLimit };

struct FaultCase {
    const char* name;
    Fault fault;
    // A piece of the message that has to appear for this fault. The last three texts in kFaults
    // are the C library's own for EACCES, ENOSPC and EFBIG.
    const char* reason;
};

const FaultCase kFaults[] = {
    {"FolderIsAFile", Fault::kFolderIsAFile, "is not a folder"},
    {"FolderRemovedAfterTheDialog", Fault::kFolderRemovedAfterTheDialog, "does not exist"},
    {"FolderReadOnly", Fault::kFolderReadOnly, "Permission denied"},
    {"DiskFull", Fault::kDiskFull, "No space left on device"},
    {"FileSizeLimit", Fault::kFileSizeLimit, "File too large"},
};

struct SaveCommand {
    const char* name;
    int command;
    const char* fileName;
};

void PrintTo(const FaultCase& fault, std::ostream* out) { *out << fault.name; }
void PrintTo(const SaveCommand& command, std::ostream* out) { *out << command.name; }

const SaveCommand kCommands[] = {
    {"Txt", ids::kSaveTxt, "list.txt"},
    {"Bin", ids::kSaveBin, "MurvoList.bin"},
};

class SaveFaultTest : public MainWindowFixture, public testing::WithParamInterface<std::tuple<SaveCommand, FaultCase>> {
protected:
    void TearDown() override {
        MainWindowFixture::TearDown();
        // An unused answer means that a dialog or message never came up. The cases that skip do so
        // before they queue an answer, so they pass here too.
        EXPECT_TRUE(asked.AllAnswersUsed()) << "a scripted answer was never asked for";
    }

    // Temporary files of the atomic writes anywhere under the test's folder.
    std::vector<std::string> TemporaryFiles() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(Folder()))
            if (Contains(entry.path().filename().string(), ".tmp-")) found.push_back(entry.path().string());
        return found;
    }

    // More than the small disk and the file size limit take.
    static std::vector<Row> LargeTable() {
        // The texts alone come to 81,780 bytes: 34 fixed characters in each of 2000 rows, and the
        // digits of 0 to 1999 twice, 2 x 6890. That is above both the 65,536 bytes of the small
        // disk and the 16,384 of the file size limit.
        std::vector<Row> rows;
        for (int i = 0; i < 2000; ++i)
            rows.push_back({"entry." + std::to_string(i), "Value number " + std::to_string(i) + " ~1with colour^"});
        return rows;
    }

    PromptsWithPause asked;
};

TEST_P(SaveFaultTest, SaysWhyAndLosesNothing) {
    const auto& [command, fault] = GetParam();
    const std::vector<Row> rows = LargeTable();
    Load(rows);
    // Set by hand, so the last check can tell whether a failed save cleared the mark.
    Dlg().Document().MarkModified();
    const std::string oldBytes = "the old content of the target\r\n";

    std::string target;
    // Declared outside the switch, so that the disk stays in place during the save and the checks.
    std::optional<fault::ScopedSmallDisk> disk;
    switch (fault.fault) {
    case Fault::kFolderIsAFile:
        WriteBytes(PathIn("plain"), "a file");
        // The path leads through a regular file, so no target can exist and `existed` becomes
        // false.
        target = PathIn("plain/") + command.fileName;
        break;
    case Fault::kFolderRemovedAfterTheDialog:
        fs::create_directory(PathIn("chosen"));
        target = PathIn("chosen/") + command.fileName;
        WriteBytes(target, oldBytes);
        asked.afterFileDialog = [this] { fs::remove_all(PathIn("chosen")); };
        break;
    case Fault::kFolderReadOnly:
        if (geteuid() == 0) GTEST_SKIP() << "root writes into folders without write permission";
        fs::create_directory(PathIn("locked"));
        target = PathIn("locked/") + command.fileName;
        WriteBytes(target, oldBytes);
        // Without write permission no file can be created or renamed in the folder; the execute
        // bit stays because the target in it must still be found.
        fs::permissions(PathIn("locked"), fs::perms::owner_read | fs::perms::owner_exec);
        break;
    case Fault::kDiskFull:
        disk.emplace(PathIn("small"), "64k");
        if (!disk->Mounted()) GTEST_SKIP() << "no memory file system can be mounted here: " << disk->WhyNot();
        target = PathIn("small/") + command.fileName;
        WriteBytes(target, oldBytes);
        break;
    case Fault::kFileSizeLimit:
        target = PathIn(command.fileName);
        WriteBytes(target, oldBytes);
        break;
    }
    const bool existed = Exists(target);

    asked.AnswerFile(target);
    asked.AnswerMessage(IDOK);
    {
        // The limit ends with this block, so that it binds the save and none of the test's other
        // writes.
        std::optional<fault::ScopedFileSizeLimit> limit;
        if (fault.fault == Fault::kFileSizeLimit) limit.emplace(16 * 1024);
        Dlg().SendCommand(command.command);
    }
    // Gives the folder its write permission back, so that it can be removed after the test. In the
    // other cases "locked" does not exist, and the error from that is dropped.
    std::error_code ignored;
    fs::permissions(PathIn("locked"), fs::perms::owner_all, fs::perm_options::add, ignored);

    ASSERT_EQ(asked.messages.size(), 1u);
    const AskedMessage& told = asked.messages[0];
    EXPECT_EQ(told.type & MB_ICON_MASK, MB_ICONERROR);
    EXPECT_TRUE(Contains(told.text, target)) << told.text;
    EXPECT_TRUE(Contains(told.text, fault.reason)) << told.text;
    // A target that was there must be unchanged. Where its folder was a file or was removed, the
    // save must not have made one.
    if (existed && fault.fault != Fault::kFolderRemovedAfterTheDialog) {
        EXPECT_EQ(ReadBytes(target), oldBytes);
    } else {
        EXPECT_FALSE(Exists(target));
    }
    // The streamed part runs only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(TemporaryFiles().empty()) << TemporaryFiles().front();
    EXPECT_EQ(Rows(), rows);
    EXPECT_EQ(Dlg().Document().Count(), rows.size());
    EXPECT_TRUE(Dlg().Document().IsModified()) << "a failed save is not a save";
}

// 2 commands by 5 faults give 10 tests, with names such as TxtDiskFull. GoogleTest requires the
// names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(CommandsAndFaults, SaveFaultTest,
                         testing::Combine(testing::ValuesIn(kCommands), testing::ValuesIn(kFaults)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

// Targets that are not a plain file: the save writes the file the user named, as a shell's
// `>` would, and says nothing.
enum class Target { kLink, kFifoWithReader, kNullDevice, kLongName };

struct TargetCase {
    const char* name;
    Target target;
};

void PrintTo(const TargetCase& target, std::ostream* out) { *out << target.name; }

const TargetCase kTargets[] = {
    {"Link", Target::kLink},
    {"Fifo", Target::kFifoWithReader},
    {"NullDevice", Target::kNullDevice},
    {"LongName", Target::kLongName},
};

class SaveTargetTest : public MainWindowFixture,
                       public testing::WithParamInterface<std::tuple<SaveCommand, TargetCase>> {
protected:
    // What the save writes: the table as line pairs or as a game file.
    std::string SavedBytes(const SaveCommand& command, const std::vector<Row>& rows) {
        // The binary bytes come from the game table writer run over the loaded document, so for
        // that command the test checks where the bytes arrive and not their format. The table must
        // be loaded before this is called.
        if (command.command == ids::kSaveTxt) return LinePairBytes(rows);
        std::ostringstream out;
        EXPECT_TRUE(murvo::WriteGameTable(out, Dlg().Document().Table(), Dlg().Document().Count(), "expected").ok());
        return out.str();
    }
};

TEST_P(SaveTargetTest, WritesTheFileTheUserNamed) {
    const auto& [command, kind] = GetParam();
    const std::vector<Row> rows = {{"MENU_START", "Start ~2game^"}, {"", "line\nfeed"}};
    Load(rows);
    Dlg().Document().MarkModified();
    const std::string expected = SavedBytes(command, rows);
    const std::string extension = command.command == ids::kSaveTxt ? ".txt" : ".bin";

    std::string target = PathIn(command.fileName);
    // Differs from `target` only for the link, where the bytes belong in the file it points to.
    std::string written = target;  // where the bytes must arrive
    std::string read;
    std::thread reader;
    switch (kind.target) {
    case Target::kLink:
        fs::create_directory(PathIn("real"));
        written = PathIn("real/") + command.fileName;
        WriteBytes(written, "old");
        fs::create_symlink(std::string("real/") + command.fileName, target);
        break;
    case Target::kFifoWithReader:
        ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
        // Opening a FIFO for writing waits for a reader, and the save runs on this thread, so the
        // reading needs a thread of its own, started first.
        reader = std::thread([&] { read = ReadBytes(target); });
        break;
    case Target::kNullDevice:
        // Major 1, minor 3 is the null device on Linux. Making a node needs privileges, so a
        // refusal skips the case.
        if (::mknod(target.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
            GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
        break;
    case Target::kLongName:
        // Fills the usual limit of 255 bytes for a file name: 251 times 'n' and the 4 of the
        // extension. A temporary name formed by adding to the full name would be too long.
        target = written = PathIn(std::string(255 - extension.size(), 'n') + extension);
        WriteBytes(target, "old");
        break;
    }

    prompts.AnswerFile(target);
    Dlg().SendCommand(command.command);
    // The reader returns when the writer closes the FIFO; `read` may be looked at only after the
    // join.
    if (reader.joinable()) reader.join();

    EXPECT_TRUE(prompts.messages.empty()) << prompts.messages.front().text;
    EXPECT_FALSE(Dlg().Document().IsModified());
    // The kind of the target is checked as well as its bytes: renaming a new file over it would
    // turn a link or FIFO into a plain file.
    switch (kind.target) {
    case Target::kLink:
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(target)));
        EXPECT_EQ(ReadBytes(written), expected);
        break;
    case Target::kFifoWithReader:
        EXPECT_TRUE(fs::is_fifo(fs::symlink_status(target)));
        EXPECT_EQ(read, expected);
        break;
    case Target::kNullDevice: EXPECT_TRUE(fs::is_character_file(fs::symlink_status(target))); break;
    case Target::kLongName: EXPECT_EQ(ReadBytes(written), expected); break;
    }
    for (const auto& entry : fs::recursive_directory_iterator(Folder()))
        EXPECT_FALSE(Contains(entry.path().filename().string(), ".tmp-")) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(CommandsAndTargets, SaveTargetTest,
                         testing::Combine(testing::ValuesIn(kCommands), testing::ValuesIn(kTargets)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

// Runs the helper editor as the unprivileged user "nobody", saving to `target`; its exit
// status and what it wrote, or nothing when it cannot become that user.
std::optional<std::pair<int, std::string>> RunVictimAsNobody(const SaveCommand& command, const std::string& folder,
                                                             const std::string& target) {
    constexpr uid_t kNobody = 65534;
    // Both folders must belong to the new user. The second serves as XDG_RUNTIME_DIR, which has to
    // be private to its user, hence mode 0700.
    const std::string work = folder + "/work", runtime = folder + "/runtime";
    for (const std::string& made : {work, runtime}) {
        fs::create_directory(made);
        if (::chown(made.c_str(), kNobody, kNobody) != 0) return std::nullopt;
    }
    ::chmod(runtime.c_str(), 0700);
    std::string arguments[] = {
        MURVO_SAVE_VICTIM, command.command == ids::kSaveTxt ? "txt" : "bin", "3", "1", work, target};
    char* argv[std::size(arguments) + 1] = {};
    for (std::size_t i = 0; i < std::size(arguments); ++i) argv[i] = arguments[i].data();
    // Replaces the inherited environment, whose folders the new user may have no access to;
    // offscreen lets Qt run without a display.
    std::string environment[] = {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime, "TMPDIR=" + work,
                                 "HOME=" + work};
    char* envp[std::size(environment) + 1] = {};
    for (std::size_t i = 0; i < std::size(environment); ++i) envp[i] = environment[i].data();

    int errors[2];
    if (::pipe(errors) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(errors[1], STDOUT_FILENO);  // its two marks come before any message
        ::dup2(errors[1], STDERR_FILENO);
        ::close(errors[0]);
        // The order matters: groups and group ID go first, because after setuid() the process no
        // longer has the right to change them.
        if (::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0)
            ::execve(MURVO_SAVE_VICTIM, argv, envp);
        ::_exit(127);
    }
    ::close(errors[1]);
    std::string said;
    char buffer[4096];
    // Ends when the last write end closes, which is why the parent has closed its own. Reading
    // before waitpid() keeps a child with much output from blocking on a full pipe.
    for (ssize_t got; (got = ::read(errors[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(got));
    ::close(errors[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // 127 is what the child returns when it could not change its user or start the helper, so the
    // caller gets nothing and skips.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) return std::nullopt;
    return std::make_pair(WEXITSTATUS(status), said);
}

// A file this user may not write, in a folder the user may write: the editor refuses to
// replace it and says why; the file keeps its bytes.
class UnwritableTargetTest : public testing::TestWithParam<SaveCommand> {};

TEST_P(UnwritableTargetTest, IsRefusedWithAMessage) {
    if (geteuid() != 0) GTEST_SKIP() << "the test makes a file of root's that the user nobody may not write";
    const SaveCommand& command = GetParam();
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const std::string folder = temporary.path().toStdString();
    // Anybody may create and rename files here, so the refusal has to come from the target's own
    // permissions: a rename over a read-only file needs only a writable folder.
    fs::permissions(folder, fs::perms::all);
    const std::string target = folder + "/" + command.fileName;
    { std::ofstream(target, std::ios::binary) << "root's own"; }
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    const auto run = RunVictimAsNobody(command, folder, target);
    if (!run) GTEST_SKIP() << "cannot run the helper editor as the user nobody";
    EXPECT_EQ(run->first, 1) << run->second;
    EXPECT_TRUE(Contains(run->second, "Cannot write " + target + ": Permission denied.")) << run->second;
    EXPECT_EQ(fault::FileBytes(target), "root's own");
    EXPECT_EQ(fault::NamesIn(folder), (std::vector<std::string>{command.fileName, "runtime", "work"}));
}

INSTANTIATE_TEST_SUITE_P(Commands, UnwritableTargetTest, testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

// The editor is killed with SIGKILL at a different moment of each save of a large table over
// an existing file. Afterwards the file holds exactly its old bytes or all of the new ones; a
// kill may leave temporary files beside it, and the next save removes them.
class KillDuringSaveTest : public testing::TestWithParam<SaveCommand> {};

using fault::Clock;

// Runs the helper editor, which saves `entries` entries made with `seed` to `target`; with a
// delay, kills it that long after the save began.
fault::KillOutcome RunVictim(const SaveCommand& command, int entries, int seed, const std::string& workFolder,
                             const std::string& target, std::optional<Clock::duration> delay,
                             Clock::duration* saving = nullptr) {
    int output[2];
    if (::pipe(output) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child runs these in the order they are added: the pipe has to become its standard output
    // before both of its inherited ends are closed.
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addclose(&actions, output[1]);
    std::string arguments[] = {MURVO_SAVE_VICTIM,
                               command.command == ids::kSaveTxt ? "txt" : "bin",
                               std::to_string(entries),
                               std::to_string(seed),
                               workFolder,
                               target};
    char* argv[std::size(arguments) + 1] = {};
    for (std::size_t i = 0; i < std::size(arguments); ++i) argv[i] = arguments[i].data();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, MURVO_SAVE_VICTIM, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    fault::KillOutcome run;
    char mark = 0;
    // The helper writes one byte when its save is about to begin. If it dies earlier, the read
    // returns 0, because the parent has already closed its write end.
    const bool ready = spawned == 0 && ::read(output[0], &mark, 1) == 1;
    if (spawned != 0) {
        ::close(output[0]);
        ADD_FAILURE() << "cannot start " << MURVO_SAVE_VICTIM << ": " << std::strerror(spawned);
        return run;
    }
    const Clock::time_point start = Clock::now();
    // With a delay the child is killed once it has passed; otherwise a second byte marks the end
    // of the save and gives its duration. A late kill can hit no other process, as the process ID
    // stays reserved until waitpid().
    if (ready && delay) {
        std::this_thread::sleep_for(*delay);
        ::kill(child, SIGKILL);
    } else if (ready && ::read(output[0], &mark, 1) == 1 && saving != nullptr) {
        *saving = Clock::now() - start;
    }
    ::close(output[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // At most one of the two is set: a helper that finished before the kill counts as saved, and
    // one that failed by itself as neither.
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    run.saved = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_TRUE(ready) << "the helper editor ended before its save";
    return run;
}

using fault::FileBytes;
using fault::NamesIn;

TEST_P(KillDuringSaveTest, TargetHoldsItsOldOrAllItsNewBytesAfterEveryKill) {
    const SaveCommand& command = GetParam();
    constexpr int kEntries = 60000;  // about 4.5 MB of text
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const std::string folder = temporary.path().toStdString();
    const std::string work = folder + "/work", out = folder + "/out";
    fs::create_directories(work);
    fs::create_directories(out);
    for (const char* table : {"/0", "/1"}) fs::create_directories(folder + table);

    // The bytes of each table as the editor saves it, and how long a save takes here.
    std::string bytes[2];
    // The seed is the table's index plus one, here and in the runs below: seed 1 makes table 0,
    // seed 2 makes table 1.
    for (int table = 0; table < 2; ++table) {
        const std::string reference = folder + "/" + std::to_string(table) + "/" + command.fileName;
        ASSERT_TRUE(RunVictim(command, kEntries, table + 1, work, reference, std::nullopt).saved);
        bytes[table] = FileBytes(reference);
        ASSERT_FALSE(bytes[table].empty());
    }
    ASSERT_NE(bytes[0], bytes[1]);
    const std::string target = out + "/" + command.fileName;
    { std::ofstream(target, std::ios::binary) << bytes[0]; }
    // Timed over an existing file, as in the trials. Seed 2 leaves table 1 in the target, which is
    // the 1 passed on below.
    Clock::duration saveTime{};
    ASSERT_TRUE(RunVictim(command, kEntries, 2, work, target, std::nullopt, &saveTime).saved);
    ASSERT_TRUE(FileBytes(target) == bytes[1]);

    const fault::KillTrials trials = fault::KillSavesAtDifferentMoments(
        target, bytes, 1, saveTime,
        [&](int table, Clock::duration delay) { return RunVictim(command, kEntries, table + 1, work, target, delay); });
    if (HasFailure()) return;

    // Beside the target, a kill leaves at most temporary files of its own name.
    const std::string temporaryPrefix = murvo::TemporaryFilePrefix(command.fileName);
    for (const std::string& name : NamesIn(out)) {
        if (name != command.fileName) {
            EXPECT_EQ(name.rfind(temporaryPrefix, 0), 0u) << name;
        }
    }

    // The next save removes what the killed ones left and leaves nothing of its own.
    const int saving = 1 - trials.held;
    // Saves the table the target does not hold, so success shows in the bytes: with table 1 held,
    // this is table 0 and seed 1.
    ASSERT_TRUE(RunVictim(command, kEntries, saving + 1, work, target, std::nullopt).saved);
    EXPECT_TRUE(FileBytes(target) == bytes[saving]);
    EXPECT_EQ(NamesIn(out), std::vector<std::string>{command.fileName});
}

INSTANTIATE_TEST_SUITE_P(Commands, KillDuringSaveTest, testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
