// The work file through which every load and the text save pass: where it goes when the
// executable's folder cannot be written, where it moves when its folder is lost, and
// that a work file left behind by a crash disturbs neither the next start nor the next open.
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

// The canonical game file of `rows`: each text and one NUL, offsets from 0.
std::string GameFileBytes(const std::vector<Row>& rows) {
    std::string header, records, ids, values;
    const auto word = [](std::string& to, std::size_t value) {
        for (int shift = 0; shift < 32; shift += 8) to += static_cast<char>((value >> shift) & 0xFF);
    };
    for (const Row& row : rows) {
        word(records, ids.size());
        word(records, values.size());
        ids += row.id + '\0';
        values += row.value + '\0';
    }
    word(header, rows.size());
    word(header, ids.size());
    word(header, values.size());
    return header + records + ids + values;
}

std::string Noise(std::size_t size) {
    std::mt19937 random(11);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

class WorkFileTest : public MainWindowFixture {
protected:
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

private:
    std::vector<std::tuple<const char*, QByteArray, bool>> saved_;
};

// An executable's folder that cannot be written sends the work file to the user's own data
// folder, which is made when missing; the editor works there as it would beside the program.
TEST_F(WorkFileTest, UnwritableProgramFolderFallsBackToTheUsersDataFolder) {
    const std::string dataHome = PathIn("data-home");
    SetEnvironment("XDG_DATA_HOME", dataHome);
    WriteBytes(PathIn("plain"), "a file");
    std::vector<std::string> unwritable = {PathIn("plain/"), PathIn("missing/")};
    const std::string locked = PathIn("locked/");
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    if (access(locked.c_str(), W_OK) != 0) unwritable.push_back(locked);

    for (const std::string& programFolder : unwritable) {
        SCOPED_TRACE(programFolder);
        const std::string workFile = CStringTableDlg::ChooseWorkFile(programFolder);
        EXPECT_EQ(workFile.rfind(dataHome + "/", 0), 0u) << workFile;
        EXPECT_EQ(fs::path(workFile).filename(), "temp.txt");
        EXPECT_TRUE(fs::is_directory(fs::path(workFile).parent_path()));
        EXPECT_TRUE(fs::is_empty(fs::path(workFile).parent_path())) << "the choice leaves nothing behind";
    }
    fs::permissions(locked, fs::perms::owner_all);
    const std::string writable = PathIn("program/");
    fs::create_directory(writable);
    EXPECT_EQ(CStringTableDlg::ChooseWorkFile(writable), writable + "temp.txt");
    EXPECT_TRUE(fs::is_empty(writable));

    // The editor keeps working with the fallback: a text file opens and saves through it.
    Dlg().m_strWorkFile = CStringTableDlg::ChooseWorkFile(PathIn("plain/"));
    WriteBytes(PathIn("list.txt"), LinePairBytes(kRows));
    Run(Dlg(), ids::kOpenTxt, PathIn("list.txt"));
    EXPECT_EQ(Rows(), kRows);
    Run(Dlg(), ids::kSaveTxt, PathIn("copy.txt"));
    EXPECT_EQ(ReadBytes(PathIn("copy.txt")), LinePairBytes(kRows));
    EXPECT_TRUE(prompts.messages.empty()) << prompts.messages.front().text;
}

// The work file's folder is lost while the editor runs. A command that needs the work file
// moves it to the user's data folder, says so once, and goes on; the game-file save, which
// needs no work file, works without a word.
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
    const std::string dataHome = PathIn("data-home");
    SetEnvironment("XDG_DATA_HOME", dataHome);
    WriteBytes(PathIn("list.txt"), LinePairBytes(kOtherRows));
    WriteBytes(PathIn("MurvoOther.bin"), GameFileBytes(kOtherRows));
    WriteBytes(PathIn("saved.txt"), "the old saved text");
    Load(kRows);
    Dlg().MarkModified();
    fs::create_directory(PathIn("work"));
    Dlg().m_strWorkFile = PathIn("work/temp.txt");
    fs::remove_all(PathIn("work"));

    const bool opening = c.command == ids::kOpenTxt || c.command == ids::kOpenBin;
    if (opening) prompts.AnswerMessage(IDNO);  // discard the changes
    prompts.AnswerFile(PathIn(c.chosen));
    if (c.needsWorkFile) prompts.AnswerMessage(IDOK);
    Dlg().SendCommand(c.command);

    EXPECT_TRUE(prompts.AllAnswersUsed());
    if (c.needsWorkFile) {
        ASSERT_EQ(prompts.messages.size(), opening ? 2u : 1u);
        const AskedMessage& told = prompts.messages.back();
        EXPECT_EQ(told.type & MB_ICON_MASK, MB_ICONINFORMATION);
        EXPECT_TRUE(Contains(told.text, PathIn("work/"))) << told.text;
        EXPECT_TRUE(Contains(told.text, dataHome)) << told.text;
        EXPECT_EQ(Dlg().m_strWorkFile.rfind(dataHome + "/", 0), 0u) << Dlg().m_strWorkFile;
    } else {
        EXPECT_EQ(prompts.messages.size(), 0u);
    }
    EXPECT_FALSE(Dlg().IsModified());
    if (opening) {
        EXPECT_EQ(Rows(), kOtherRows);
        EXPECT_FALSE(Exists(Dlg().m_strWorkFile)) << "a load deletes the work file";
    } else if (c.command == ids::kSaveTxt) {
        EXPECT_EQ(ReadBytes(PathIn(c.chosen)), LinePairBytes(kRows));
        EXPECT_EQ(ReadBytes(Dlg().m_strWorkFile), LinePairBytes(kRows));
    } else {
        EXPECT_EQ(ReadBytes(PathIn(c.chosen)), GameFileBytes(kRows));
    }
    EXPECT_FALSE(Exists(PathIn("work")));
}

INSTANTIATE_TEST_SUITE_P(Commands, LostWorkFolderTest,
                         testing::Values(LostFolderCase{"OpenTxt", ids::kOpenTxt, "list.txt", true},
                                         LostFolderCase{"OpenBin", ids::kOpenBin, "MurvoOther.bin", true},
                                         LostFolderCase{"SaveTxt", ids::kSaveTxt, "saved.txt", true},
                                         LostFolderCase{"SaveBin", ids::kSaveBin, "MurvoSaved.bin", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// What a crash may leave in the work folder: a work file never loaded and deleted, holding
// anything, and the temporary files of a write that never reached its rename.
struct LeftoverCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // name in the work folder, bytes
    bool readOnly;                                           // the work file cannot be written over in place
};

void PrintTo(const LeftoverCase& c, std::ostream* out) { *out << c.name; }

class CrashLeftoversTest : public WorkFileTest, public testing::WithParamInterface<LeftoverCase> {};

TEST_P(CrashLeftoversTest, DisturbNeitherTheNextStartNorTheNextOpenOrSave) {
    const LeftoverCase& c = GetParam();
    for (const auto& [name, bytes] : c.files) WriteBytes(PathIn(name), bytes);
    if (c.readOnly) fs::permissions(PathIn("temp.txt"), fs::perms::owner_read);
    WriteBytes(PathIn("list.txt"), LinePairBytes(kRows));
    WriteBytes(PathIn("MurvoOther.bin"), GameFileBytes(kOtherRows));

    // The next start: the same work folder, nothing asked, nothing loaded.
    CStringTableDlg next;
    ASSERT_TRUE(next.Create(102, nullptr));
    EXPECT_EQ(next.m_strWorkFile, Dlg().m_strWorkFile);
    EXPECT_TRUE(RowsOf(next).empty());
    EXPECT_FALSE(next.GetDlgItem(ids::kList)->isEnabled());
    EXPECT_TRUE(prompts.messages.empty());

    Run(next, ids::kOpenTxt, PathIn("list.txt"));
    EXPECT_EQ(RowsOf(next), kRows);
    EXPECT_FALSE(Exists(next.m_strWorkFile)) << "the load deletes the work file";
    Run(next, ids::kOpenBin, PathIn("MurvoOther.bin"));
    EXPECT_EQ(RowsOf(next), kOtherRows);
    Run(next, ids::kSaveTxt, PathIn("saved.txt"));
    EXPECT_EQ(ReadBytes(PathIn("saved.txt")), LinePairBytes(kOtherRows));
    EXPECT_EQ(ReadBytes(next.m_strWorkFile), LinePairBytes(kOtherRows));
    EXPECT_TRUE(prompts.messages.empty()) << prompts.messages.front().text;
    next.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(
    Leftovers, CrashLeftoversTest,
    testing::Values(
        LeftoverCase{"StaleLinePairs", {{"temp.txt", "left\r\nover\r\nfrom\r\na crash\r\n"}}, false},
        LeftoverCase{"BinaryNoise", {{"temp.txt", Noise(1 << 20)}}, false},
        LeftoverCase{"HalfALine", {{"temp.txt", "an ID cut off in the mid"}}, false},
        LeftoverCase{"ReadOnlyWorkFile", {{"temp.txt", "left\r\nover\r\n"}}, true},
        LeftoverCase{"TemporaryFilesOfAKilledWrite",
                     {{".temp.txt.tmp-a1b2c3", "half a wri"}, {".temp.txt.tmp-zz9zz9", ""}, {"temp.txt", Noise(4096)}},
                     false}),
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
        EXPECT_EQ(Dlg().m_nCount, kRows.size());
        EXPECT_FALSE(Exists(Dlg().m_strWorkFile));
        for (const auto& entry : fs::directory_iterator(Folder()))
            EXPECT_FALSE(Contains(entry.path().filename().string(), ".tmp-")) << entry.path();
    }
}

}  // namespace
