// The window's save commands under faults. Whatever goes wrong, the user is told which file
// and why, an existing target keeps its old bytes, no temporary file stays behind, and the
// table stays as it was, still marked as holding unsaved changes.
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

#include "MainWindowFixture.h"

namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Answers from the script, then runs `afterFileDialog`: what happens between the user's
// choice and the write.
class PromptsWithPause : public ScriptedPrompts {
public:
    std::optional<std::string> FileDialog(QWidget* owner, const platform::FileDialogRequest& request) override {
        std::optional<std::string> answer = ScriptedPrompts::FileDialog(owner, request);
        if (afterFileDialog) afterFileDialog();
        return answer;
    }
    std::function<void()> afterFileDialog;
};

// A file size limit makes writes past it fail, as a full disk does, for every user.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~ScopedFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldHandler_);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit old_{};
    sighandler_t oldHandler_ = SIG_DFL;
};

// A small memory file system on `folder`, where this process may mount one.
class ScopedSmallDisk {
public:
    ScopedSmallDisk(const std::string& folder, const char* size) : folder_(folder) {
        fs::create_directories(folder);
        const std::string options = std::string("size=") + size;
        mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
        if (!mounted_) why_ = std::strerror(errno);
    }
    ~ScopedSmallDisk() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    ScopedSmallDisk(const ScopedSmallDisk&) = delete;
    ScopedSmallDisk& operator=(const ScopedSmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& WhyNot() const { return why_; }

private:
    std::string folder_;
    bool mounted_ = false;
    std::string why_;
};

enum class Fault { kFolderIsAFile, kFolderRemovedAfterTheDialog, kFolderReadOnly, kDiskFull, kFileSizeLimit };

struct FaultCase {
    const char* name;
    Fault fault;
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

class SaveFaultTest : public MainWindowFixture,
                      public testing::WithParamInterface<std::tuple<SaveCommand, FaultCase>> {
protected:
    void TearDown() override {
        MainWindowFixture::TearDown();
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
        std::vector<Row> rows;
        for (int i = 0; i < 2000; ++i)
            rows.push_back({"entry." + std::to_string(i), "Value number " + std::to_string(i) + " ~1with colour^"});
        return rows;
    }

    PromptsWithPause asked;
};

TEST_P(SaveFaultTest, SaysWhichFileAndWhyAndLosesNothing) {
    const auto& [command, fault] = GetParam();
    const std::vector<Row> rows = LargeTable();
    Load(rows);
    Dlg().MarkModified();
    const std::string oldBytes = "the old content of the target\r\n";

    std::string target;
    std::optional<ScopedSmallDisk> disk;
    switch (fault.fault) {
        case Fault::kFolderIsAFile:
            WriteBytes(PathIn("plain"), "a file");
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
        std::optional<ScopedFileSizeLimit> limit;
        if (fault.fault == Fault::kFileSizeLimit) limit.emplace(16 * 1024);
        Dlg().SendCommand(command.command);
    }
    std::error_code ignored;
    fs::permissions(PathIn("locked"), fs::perms::owner_all, fs::perm_options::add, ignored);

    ASSERT_EQ(asked.messages.size(), 1u);
    const AskedMessage& told = asked.messages[0];
    EXPECT_EQ(told.type & MB_ICON_MASK, MB_ICONERROR);
    EXPECT_TRUE(Contains(told.text, target)) << told.text;
    EXPECT_TRUE(Contains(told.text, fault.reason)) << told.text;
    if (existed && fault.fault != Fault::kFolderRemovedAfterTheDialog) {
        EXPECT_EQ(ReadBytes(target), oldBytes);
    } else {
        EXPECT_FALSE(Exists(target));
    }
    EXPECT_TRUE(TemporaryFiles().empty()) << TemporaryFiles().front();
    EXPECT_EQ(Rows(), rows);
    EXPECT_EQ(Dlg().m_nCount, rows.size());
    EXPECT_TRUE(Dlg().IsModified()) << "a failed save is not a save";
}

INSTANTIATE_TEST_SUITE_P(CommandsAndFaults, SaveFaultTest,
                         testing::Combine(testing::ValuesIn(kCommands), testing::ValuesIn(kFaults)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

}  // namespace
