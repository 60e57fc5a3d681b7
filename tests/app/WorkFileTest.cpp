// SPDX-License-Identifier: GPL-3.0-or-later
// The work file through which every load and the text save pass: a folder of each editor's
// own, made safely and removed with the editor; where it goes when the runtime folder is
// missing or lost; and that a user's file is never taken for it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <algorithm>
#include <random>

#include "MainWindowFixture.h"

namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const std::vector<Row> kRows = {{"greeting", "Hello^world"}, {"lines", "first\nsecond"}, {"", "an empty ID"}};
const std::vector<Row> kOtherRows = {{"other", "table"}, {"colours", "~1red~9"}};

std::string Noise(std::size_t size) {
    std::mt19937 random(11);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

unsigned ModeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777u : 0u;
}

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A main window of the test's own, made after the test has set the environment.
class Editor {
public:
    Editor() { created_ = window_.Create(102, nullptr); }
    ~Editor() { window_.DestroyWindow(); }
    CStringTableDlg& operator*() { return window_; }
    CStringTableDlg* operator->() { return &window_; }
    bool Created() const { return created_; }

private:
    CStringTableDlg window_;
    bool created_ = false;
};

// The unprivileged user that stands for another user of the machine.
constexpr uid_t kNobody = 65534;

// The number of a process that has ended.
pid_t DeadProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

class WorkFileTest : public MainWindowFixture {
protected:
    // Work folders go where a running editor puts them: the test's runtime folder (mode 0700,
    // as the system makes it), else its data folder.
    void SetUp() override {
        MainWindowFixture::SetUp();
        runtime = PathIn("runtime");
        dataHome = PathIn("data-home");
        fs::create_directory(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        SetEnvironment("XDG_RUNTIME_DIR", runtime);
        SetEnvironment("XDG_DATA_HOME", dataHome);
        EditorWorkFile::SetFolderForTesting({});
    }
    // Restores the environment variable `name` when the test ends.
    void SetEnvironment(const char* name, const std::string& value) {
        saved_.emplace_back(name, qgetenv(name), qEnvironmentVariableIsSet(name));
        qputenv(name, QByteArray::fromStdString(value));
    }
    void TearDown() override {
        for (const auto& [name, value, wasSet] : saved_) {
            if (wasSet) qputenv(name, value);
            else qunsetenv(name);
        }
        MainWindowFixture::TearDown();
    }

    static std::vector<Row> RowsOf(CStringTableDlg& window) {
        std::vector<Row> rows;
        for (int i = 0; i < window.m_list.GetItemCount(); ++i)
            rows.push_back({window.m_list.GetItemText(i, 0), window.m_list.GetItemText(i, 1)});
        return rows;
    }

    void Run(CStringTableDlg& window, int command, const std::string& path) {
        prompts.AnswerFile(path);
        window.SendCommand(command);
    }

    static std::string FolderOf(const std::string& file) { return fs::path(file).parent_path().string(); }

    std::string runtime;
    std::string dataHome;

private:
    std::vector<std::tuple<const char*, QByteArray, bool>> saved_;
};

// Two editors at once: each has a folder of its own (0700) in the runtime folder, a work file
// made for its owner only (0600), and saves its own table however their saves interleave;
// each folder goes with its editor.
TEST_F(WorkFileTest, TwoEditorsHavePrivateWorkFilesOfTheirOwn) {
    WriteBytes(PathIn("first.txt"), LinePairBytes(kRows));
    WriteBytes(PathIn("second.txt"), LinePairBytes(kOtherRows));
    {
        Editor first, second;
        ASSERT_TRUE(first.Created() && second.Created());
        const std::string firstFolder = FolderOf(first->Work().Path()), secondFolder = FolderOf(second->Work().Path());
        EXPECT_NE(firstFolder, secondFolder);
        for (const std::string& folder : {firstFolder, secondFolder}) {
            EXPECT_EQ(FolderOf(folder), runtime);
            EXPECT_EQ(ModeOf(folder), 0700u) << folder;
        }
        EXPECT_EQ(fs::path(first->Work().Path()).filename(), "temp.txt");

        Run(*first, ids::kOpenTxt, PathIn("first.txt"));
        Run(*second, ids::kOpenTxt, PathIn("second.txt"));
        for (int round = 0; round < 3; ++round) {
            Run(*first, ids::kSaveTxt, PathIn("first-saved.txt"));
            Run(*second, ids::kSaveTxt, PathIn("second-saved.txt"));
            EXPECT_EQ(ReadBytes(PathIn("first-saved.txt")), LinePairBytes(kRows));
            EXPECT_EQ(ReadBytes(PathIn("second-saved.txt")), LinePairBytes(kOtherRows));
        }
        EXPECT_EQ(ModeOf(first->Work().Path()), 0600u);
        EXPECT_EQ(ReadBytes(second->Work().Path()), LinePairBytes(kOtherRows));
        EXPECT_EQ(RowsOf(*first), kRows);
        EXPECT_TRUE(prompts.messages.empty()) << prompts.messages.front().text;
    }
    EXPECT_TRUE(NamesIn(runtime).empty()) << "each editor removes its folder";
}

// Two editor processes save different tables at the same moment, round after round: each
// target holds its own editor's table, and neither leaves its folder behind.
TEST_F(WorkFileTest, TwoEditorProcessesNeverSaveEachOthersTable) {
    const auto start = [&](int seed, const std::string& target) {
        std::string arguments[] = {MURVO_SAVE_VICTIM, "txt", "5000", std::to_string(seed), runtime, target};
        char* argv[std::size(arguments) + 1] = {};
        for (std::size_t i = 0; i < std::size(arguments); ++i) argv[i] = arguments[i].data();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        const int spawned = posix_spawn(&child, MURVO_SAVE_VICTIM, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        return spawned == 0 ? child : pid_t{-1};
    };
    const auto saved = [](pid_t child) {
        int status = 0;
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    ASSERT_TRUE(saved(start(1, PathIn("alone-1.txt"))));
    ASSERT_TRUE(saved(start(2, PathIn("alone-2.txt"))));
    ASSERT_NE(ReadBytes(PathIn("alone-1.txt")), ReadBytes(PathIn("alone-2.txt")));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const pid_t first = start(1, PathIn("together-1.txt")), second = start(2, PathIn("together-2.txt"));
        ASSERT_TRUE(saved(first) && saved(second));
        EXPECT_EQ(ReadBytes(PathIn("together-1.txt")), ReadBytes(PathIn("alone-1.txt")));
        EXPECT_EQ(ReadBytes(PathIn("together-2.txt")), ReadBytes(PathIn("alone-2.txt")));
    }
    EXPECT_TRUE(NamesIn(runtime).empty());
}

// Without a runtime folder of this user's, the work folder goes into the user's data folder,
// which is made when missing; the editor works there as it would in the runtime folder.
TEST_F(WorkFileTest, WithoutARuntimeFolderTheDataFolderServes) {
    struct Case {
        const char* name;
        std::optional<std::string> runtimeFolder;  // nothing: unset
    };
    WriteBytes(PathIn("plain"), "a file");
    // Runtime folders another user could rename our folder in: one that anybody may write,
    // one of another user's, and a link to a private folder, which could be pointed elsewhere.
    fs::create_directory(PathIn("open-to-all"));
    fs::permissions(PathIn("open-to-all"), fs::perms::all);
    fs::create_directory(PathIn("group-writable"));
    fs::permissions(PathIn("group-writable"), fs::perms::owner_all | fs::perms::group_all);
    fs::create_directory_symlink(runtime, PathIn("link-to-runtime"));
    fs::create_directory(PathIn("nobodys"));
    fs::permissions(PathIn("nobodys"), fs::perms::owner_all);
    const bool othersOwn = ::chown(PathIn("nobodys").c_str(), kNobody, kNobody) == 0;
    std::vector<Case> cases = {{"unset", std::nullopt},
                               {"missing", PathIn("gone")},
                               {"a file", PathIn("plain")},
                               {"mode 0777", PathIn("open-to-all")},
                               {"mode 0770", PathIn("group-writable")},
                               {"a link", PathIn("link-to-runtime")}};
    if (othersOwn) cases.push_back({"another user's", PathIn("nobodys")});
    WriteBytes(PathIn("list.txt"), LinePairBytes(kRows));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.runtimeFolder) qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(*c.runtimeFolder));
        else qunsetenv("XDG_RUNTIME_DIR");
        Editor editor;
        ASSERT_TRUE(editor.Created());
        EXPECT_EQ(editor->Work().Path().rfind(dataHome + "/", 0), 0u) << editor->Work().Path();
        EXPECT_EQ(ModeOf(FolderOf(editor->Work().Path())), 0700u);
        EXPECT_EQ(ModeOf(FolderOf(FolderOf(editor->Work().Path()))), 0700u) << "the data folder is made private";
        Run(*editor, ids::kOpenTxt, PathIn("list.txt"));
        EXPECT_EQ(RowsOf(*editor), kRows);
        Run(*editor, ids::kSaveTxt, PathIn("copy.txt"));
        EXPECT_EQ(ReadBytes(PathIn("copy.txt")), LinePairBytes(kRows));
    }
    EXPECT_TRUE(prompts.messages.empty()) << prompts.messages.front().text;
    for (const char* refused : {"open-to-all", "group-writable", "nobodys"})
        EXPECT_TRUE(NamesIn(PathIn(refused)).empty()) << refused;
}

// Another user renames the editor's work folder away and puts a folder of their own, open to
// all, in its place. The editor notices before its next write, says so, takes a new folder,
// and never writes into theirs.
TEST_F(WorkFileTest, AWorkFolderSwappedUnderItsNameIsNeverWritten) {
    Editor editor;
    ASSERT_TRUE(editor.Created());
    WriteBytes(PathIn("list.txt"), LinePairBytes(kRows));
    Run(*editor, ids::kOpenTxt, PathIn("list.txt"));
    const std::string ours = FolderOf(editor->Work().Path());
    fs::rename(ours, PathIn("moved-away"));
    fs::create_directory(ours);
    fs::permissions(ours, fs::perms::all);
    [[maybe_unused]] const int given = ::chown(ours.c_str(), kNobody, kNobody);

    prompts.AnswerMessage(IDOK);
    Run(*editor, ids::kSaveTxt, PathIn("saved.txt"));
    EXPECT_EQ(ReadBytes(PathIn("saved.txt")), LinePairBytes(kRows));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(Contains(prompts.messages[0].text, ours + "/ is gone, was moved or replaced"))
        << prompts.messages[0].text;
    EXPECT_TRUE(NamesIn(ours).empty()) << "nothing goes into the folder put in its place";
    EXPECT_TRUE(NamesIn(PathIn("moved-away")).empty());
    EXPECT_NE(FolderOf(editor->Work().Path()), ours);
    EXPECT_EQ(FolderOf(FolderOf(editor->Work().Path())), runtime);

    // The open after it goes through the new folder without another word.
    Run(*editor, ids::kOpenTxt, PathIn("saved.txt"));
    EXPECT_EQ(RowsOf(*editor), kRows);
    EXPECT_EQ(prompts.messages.size(), 1u);
}

// The folders of editors killed mid-save are removed by the next editor's start: only those
// whose process is gone and whose lock is free, and only what an editor puts there.
TEST_F(WorkFileTest, TheNextStartRemovesTheFoldersOfKilledEditors) {
    // Editors killed with SIGKILL while they save, at different moments: each leaves its folder
    // with a work file in it, which the start of the one after it removes.
    constexpr int kKills = 6;
    int leftBehind = 0;
    std::uintmax_t leftBytes = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        std::string arguments[] = {MURVO_SAVE_VICTIM,    "txt",   "200000",
                                   std::to_string(kill), runtime, PathIn("killed.txt")};
        char* argv[std::size(arguments) + 1] = {};
        for (std::size_t i = 0; i < std::size(arguments); ++i) argv[i] = arguments[i].data();
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, started[1], STDOUT_FILENO);
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, MURVO_SAVE_VICTIM, &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(started[1]);
        char byte = 0;
        ASSERT_EQ(::read(started[0], &byte, 1), 1);  // the save has begun
        ::usleep(static_cast<useconds_t>(kill * 2000));
        ::kill(child, SIGKILL);
        ::close(started[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::vector<std::string> left = NamesIn(runtime);
        ASSERT_LE(left.size(), 1u) << "the start of each editor removed the folders of those killed before";
        leftBehind += static_cast<int>(left.size());
        for (const auto& entry : fs::recursive_directory_iterator(runtime))
            if (entry.is_regular_file()) leftBytes += entry.file_size();
    }
    EXPECT_GE(leftBehind, kKills / 2) << "most kills came during the save";
    RecordProperty("bytesLeftByKilledEditors", static_cast<int>(leftBytes));

    // What must stay: a folder whose process runs, one whose lock a live editor holds, the
    // user's own file in a killed editor's folder, a link that names a folder elsewhere, and
    // another user's folder.
    const pid_t gone = DeadProcess();
    const std::string running = runtime + "/murvoedit-" + std::to_string(::getppid()) + "-runnin";
    const std::string locked = runtime + "/murvoedit-" + std::to_string(gone) + "-locked";
    const std::string withNotes = runtime + "/murvoedit-" + std::to_string(gone) + "-notes0";
    const std::string linked = runtime + "/murvoedit-" + std::to_string(gone) + "-linked";
    const std::string others = runtime + "/murvoedit-" + std::to_string(gone) + "-others";
    for (const std::string& folder : {running, locked, withNotes, others, PathIn("elsewhere")}) {
        fs::create_directory(folder);
        WriteBytes(folder + "/temp.txt", "kept");
    }
    WriteBytes(withNotes + "/notes.txt", "the user's");
    fs::create_directory_symlink(PathIn("elsewhere"), linked);
    const bool othersOwn = ::chown(others.c_str(), kNobody, kNobody) == 0;
    const int lock = ::open(locked.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    {
        Editor next;
        ASSERT_TRUE(next.Created());
        const std::string own = fs::path(FolderOf(next->Work().Path())).filename().string();
        std::vector<std::string> expected = {
            fs::path(running).filename().string(),   fs::path(locked).filename().string(),
            fs::path(withNotes).filename().string(), fs::path(linked).filename().string(),
            fs::path(others).filename().string(),    own};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(NamesIn(runtime), expected);
        EXPECT_EQ(NamesIn(withNotes), std::vector<std::string>{"notes.txt"});
        EXPECT_EQ(ReadBytes(PathIn("elsewhere/temp.txt")), "kept");
        EXPECT_EQ(ReadBytes(running + "/temp.txt"), "kept");
        EXPECT_EQ(ReadBytes(locked + "/temp.txt"), "kept");
        if (othersOwn) {
            EXPECT_EQ(ReadBytes(others + "/temp.txt"), "kept");
        }
    }
    ::close(lock);
}

// Nowhere to make a work folder: the editor starts as usual, and a command that needs the work
// file says why it cannot run.
TEST_F(WorkFileTest, WithoutAPlaceForTheWorkFolderCommandsSayWhy) {
    EditorWorkFile::SetFolderForTesting(PathIn("missing"));
    Editor editor;
    ASSERT_TRUE(editor.Created());
    EXPECT_TRUE(editor->Work().Path().empty());
    EXPECT_TRUE(prompts.messages.empty()) << "the start shows nothing";
    WriteBytes(PathIn("list.txt"), LinePairBytes(kRows));
    prompts.AnswerMessage(IDOK);
    Run(*editor, ids::kOpenTxt, PathIn("list.txt"));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(Contains(prompts.messages[0].text, PathIn("list.txt"))) << prompts.messages[0].text;
    EXPECT_TRUE(Contains(prompts.messages[0].text, "Cannot make a folder for the work file"))
        << prompts.messages[0].text;
    EXPECT_TRUE(RowsOf(*editor).empty());
    EXPECT_FALSE(Exists(PathIn("missing")));
}

// The runtime folder is lost while the editor runs (the session ended under it). A command
// that needs the work file moves it to the user's data folder, says so once, and goes on;
// the game-file save, which needs no work file, works without a word.
struct LostFolderCase {
    const char* name;
    int command;
    const char* chosen;
    bool needsWorkFile;
};

void PrintTo(const LostFolderCase& c, std::ostream* out) { *out << c.name; }

class LostWorkFolderTest : public WorkFileTest, public testing::WithParamInterface<LostFolderCase> {};

TEST_P(LostWorkFolderTest, CommandsMoveTheWorkFileSaySoAndGoOn) {
    const LostFolderCase& c = GetParam();
    WriteBytes(PathIn("list.txt"), LinePairBytes(kOtherRows));
    WriteBytes(PathIn("MurvoOther.bin"), CanonicalGameFileBytes(kOtherRows));
    WriteBytes(PathIn("saved.txt"), "the old saved text");
    Editor editor;
    WriteBytes(editor->Work().Path(), LinePairBytes(kRows));
    editor->LoadWorkFile();
    editor->Document().MarkModified();
    const std::string lostFolder = FolderOf(editor->Work().Path());
    fs::remove_all(runtime);

    const bool opening = c.command == ids::kOpenTxt || c.command == ids::kOpenBin;
    if (opening) prompts.AnswerMessage(IDNO);  // discard the changes
    prompts.AnswerFile(PathIn(c.chosen));
    if (c.needsWorkFile) prompts.AnswerMessage(IDOK);
    editor->SendCommand(c.command);

    EXPECT_TRUE(prompts.AllAnswersUsed());
    if (c.needsWorkFile) {
        ASSERT_EQ(prompts.messages.size(), opening ? 2u : 1u);
        const AskedMessage& told = prompts.messages.back();
        EXPECT_EQ(told.type & MB_ICON_MASK, MB_ICONINFORMATION);
        EXPECT_TRUE(Contains(told.text, lostFolder + "/")) << told.text;
        EXPECT_TRUE(Contains(told.text, dataHome)) << told.text;
        EXPECT_EQ(editor->Work().Path().rfind(dataHome + "/", 0), 0u) << editor->Work().Path();
    } else {
        EXPECT_EQ(prompts.messages.size(), 0u);
    }
    EXPECT_FALSE(editor->Document().IsModified());
    if (opening) {
        EXPECT_EQ(RowsOf(*editor), kOtherRows);
        EXPECT_FALSE(Exists(editor->Work().Path())) << "a load deletes the work file";
    } else if (c.command == ids::kSaveTxt) {
        EXPECT_EQ(ReadBytes(PathIn(c.chosen)), LinePairBytes(kRows));
        EXPECT_EQ(ReadBytes(editor->Work().Path()), LinePairBytes(kRows));
    } else {
        EXPECT_EQ(ReadBytes(PathIn(c.chosen)), CanonicalGameFileBytes(kRows));
    }
    EXPECT_FALSE(Exists(runtime));
}

INSTANTIATE_TEST_SUITE_P(Commands, LostWorkFolderTest,
                         testing::Values(LostFolderCase{"OpenTxt", ids::kOpenTxt, "list.txt", true},
                                         LostFolderCase{"OpenBin", ids::kOpenBin, "MurvoOther.bin", true},
                                         LostFolderCase{"SaveTxt", ids::kSaveTxt, "saved.txt", true},
                                         LostFolderCase{"SaveBin", ids::kSaveBin, "MurvoSaved.bin", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// What a crashed editor may leave in its folder: a work file never loaded and deleted, holding
// anything, and the temporary files of a write that never reached its rename. The next editor
// makes a folder of its own and sees none of it.
struct LeftoverCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // name in the crashed editor's folder, bytes
};

void PrintTo(const LeftoverCase& c, std::ostream* out) { *out << c.name; }

class CrashLeftoversTest : public WorkFileTest, public testing::WithParamInterface<LeftoverCase> {};

TEST_P(CrashLeftoversTest, DisturbNothingThatComesLater) {
    const LeftoverCase& c = GetParam();
    const std::string crashed = runtime + "/murvoedit-crashd";
    fs::create_directory(crashed);
    for (const auto& [name, bytes] : c.files) WriteBytes(crashed + "/" + name, bytes);
    WriteBytes(PathIn("list.txt"), LinePairBytes(kRows));
    WriteBytes(PathIn("MurvoOther.bin"), CanonicalGameFileBytes(kOtherRows));

    Editor next;
    ASSERT_TRUE(next.Created());
    EXPECT_NE(FolderOf(next->Work().Path()), crashed);
    EXPECT_TRUE(RowsOf(*next).empty());
    EXPECT_FALSE(next->GetDlgItem(ids::kList)->isEnabled());

    Run(*next, ids::kOpenTxt, PathIn("list.txt"));
    EXPECT_EQ(RowsOf(*next), kRows);
    EXPECT_FALSE(Exists(next->Work().Path())) << "the load deletes the work file";
    Run(*next, ids::kOpenBin, PathIn("MurvoOther.bin"));
    EXPECT_EQ(RowsOf(*next), kOtherRows);
    Run(*next, ids::kSaveTxt, PathIn("saved.txt"));
    EXPECT_EQ(ReadBytes(PathIn("saved.txt")), LinePairBytes(kOtherRows));
    EXPECT_EQ(ReadBytes(next->Work().Path()), LinePairBytes(kOtherRows));
    EXPECT_TRUE(prompts.messages.empty()) << prompts.messages.front().text;
    for (const auto& [name, bytes] : c.files) EXPECT_EQ(ReadBytes(crashed + "/" + name), bytes) << name;
}

INSTANTIATE_TEST_SUITE_P(Leftovers, CrashLeftoversTest,
                         testing::Values(LeftoverCase{"StaleLinePairs",
                                                      {{"temp.txt", "left\r\nover\r\nfrom\r\na crash\r\n"}}},
                                         LeftoverCase{"BinaryNoise", {{"temp.txt", Noise(1 << 20)}}},
                                         LeftoverCase{"HalfALine", {{"temp.txt", "an ID cut off in the mid"}}},
                                         LeftoverCase{"TemporaryFilesOfAKilledWrite",
                                                      {{".temp.txt.tmp-a1b2c3", "half a wri"},
                                                       {".temp.txt.tmp-zz9zz9", ""},
                                                       {"temp.txt", Noise(4096)}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file that cannot be loaded is refused on its way into the work file or out of it: the
// user hears which file and why, the table stays as it was, and no work file stays behind.
TEST_F(WorkFileTest, RefusedFilesLeaveTheTableAndNoWorkFile) {
    struct Case {
        const char* name;
        int command;
        std::string bytes;
        const char* problem;
    };
    const auto header = [](std::uint32_t count, std::uint32_t idBlockSize, std::uint32_t valueBlockSize) {
        std::string bytes;
        for (std::uint32_t word : {count, idBlockSize, valueBlockSize})
            for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((word >> shift) & 0xFF);
        return bytes;
    };
    std::string noCarriageReturn = Noise(1 << 16);
    std::replace(noCarriageReturn.begin(), noCarriageReturn.end(), '\r', '\n');
    const Case cases[] = {
        {"MurvoHuge.bin", ids::kOpenBin, header(0xFFFFFFFF, 0, 0) + "abcd", "announces 4294967295 entries"},
        {"MurvoWrapped.bin", ids::kOpenBin, header(1, 0xFFFFFFF0, 0x14) + std::string(12, 'x'),
         "holds 4294967320 bytes"},
        {"MurvoNoise.bin", ids::kOpenBin, Noise(1 << 16), "is not a valid game string table file"},
        {"noise.txt", ids::kOpenTxt, noCarriageReturn, "no line ends in CR LF"},
    };
    Load(kRows);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = PathIn(c.name);
        WriteBytes(path, c.bytes);
        prompts.messages.clear();
        prompts.AnswerFile(path);
        prompts.AnswerMessage(IDOK);
        Dlg().SendCommand(c.command);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_TRUE(Contains(prompts.messages[0].text, path)) << prompts.messages[0].text;
        EXPECT_TRUE(Contains(prompts.messages[0].text, c.problem)) << prompts.messages[0].text;
        EXPECT_EQ(Rows(), kRows);
        EXPECT_EQ(Dlg().Document().Count(), kRows.size());
        EXPECT_TRUE(NamesIn(FolderOf(Dlg().Work().Path())).empty()) << "no work file, no temporary file";
    }
}

// The user names the work file itself, by its path or through a link, to open or to save. The
// file becomes the user's: no command deletes or empties it, nor does the editor's end, and
// the editor goes on with a new work file.
enum class Naming { kPath, kSymbolicLink, kHardLink, kDanglingLink };

struct NamedWorkFileCase {
    const char* name;
    int command;
    Naming naming;
};

void PrintTo(const NamedWorkFileCase& c, std::ostream* out) { *out << c.name; }

class NamedWorkFileTest : public WorkFileTest, public testing::WithParamInterface<NamedWorkFileCase> {};

TEST_P(NamedWorkFileTest, IsNeverDeletedOrEmptied) {
    const NamedWorkFileCase& c = GetParam();
    std::string named, kept;
    {
        Editor editor;
        WriteBytes(editor->Work().Path(), LinePairBytes(kRows));
        editor->LoadWorkFile();
        // What a save leaves in the work file, unless the link is to point at nothing.
        const std::string workFile = editor->Work().Path();
        if (c.naming != Naming::kDanglingLink) WriteBytes(workFile, LinePairBytes(kOtherRows));
        named = c.naming == Naming::kPath ? workFile : PathIn(c.command == ids::kSaveBin ? "named.bin" : "named.txt");
        if (c.naming == Naming::kSymbolicLink || c.naming == Naming::kDanglingLink) fs::create_symlink(workFile, named);
        if (c.naming == Naming::kHardLink) fs::create_hard_link(workFile, named);

        Run(*editor, c.command, named);
        EXPECT_TRUE(prompts.messages.empty()) << prompts.messages.front().text;
        kept = c.command == ids::kOpenTxt   ? LinePairBytes(kOtherRows)
               : c.command == ids::kSaveTxt ? LinePairBytes(kRows)
                                            : CanonicalGameFileBytes(kRows);
        EXPECT_EQ(ReadBytes(named), kept);
        if (c.command == ids::kOpenTxt) {
            EXPECT_EQ(RowsOf(*editor), kOtherRows);
        }
        EXPECT_NE(editor->Work().Path(), workFile) << "the editor took a new work file";

        // The editor goes on as usual with its new work file.
        WriteBytes(PathIn("list.txt"), LinePairBytes(kRows));
        Run(*editor, ids::kOpenTxt, PathIn("list.txt"));
        EXPECT_EQ(RowsOf(*editor), kRows);
    }
    EXPECT_EQ(ReadBytes(named), kept) << "the editor's end leaves the user's file";
}

INSTANTIATE_TEST_SUITE_P(Namings, NamedWorkFileTest,
                         testing::Values(NamedWorkFileCase{"OpenTxtPath", ids::kOpenTxt, Naming::kPath},
                                         NamedWorkFileCase{"OpenTxtLink", ids::kOpenTxt, Naming::kSymbolicLink},
                                         NamedWorkFileCase{"OpenTxtHardLink", ids::kOpenTxt, Naming::kHardLink},
                                         NamedWorkFileCase{"SaveTxtPath", ids::kSaveTxt, Naming::kPath},
                                         NamedWorkFileCase{"SaveTxtLink", ids::kSaveTxt, Naming::kSymbolicLink},
                                         NamedWorkFileCase{"SaveTxtDanglingLink", ids::kSaveTxt, Naming::kDanglingLink},
                                         NamedWorkFileCase{"SaveBinLink", ids::kSaveBin, Naming::kSymbolicLink},
                                         NamedWorkFileCase{"SaveBinHardLink", ids::kSaveBin, Naming::kHardLink}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
