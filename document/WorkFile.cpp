// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's private work folder, and the main window's use of it: where it goes, how the
// window moves to a new one when it is lost, and how a user's file is never taken for it.
#include "WorkFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <filesystem>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>

namespace {

namespace fs = std::filesystem;

QString FromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// A runtime folder that another user owns, or that others may write, could have our folder
// renamed away under us and one of theirs put in its place.
bool IsPrivateFolder(const QString& folder) {
#ifdef Q_OS_UNIX
    struct stat status {};
    if (::lstat(QFile::encodeName(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
    return status.st_uid == ::getuid() && (status.st_mode & 07777) == 0700;
#else
    return QFileInfo(folder).isDir();
#endif
}

// A folder of this user's that others may write is made private; one of another user's is
// not used.
bool MakeOwnFolderPrivate(const QString& folder) {
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(folder);
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid())
        return false;
    return (status.st_mode & 077) == 0 || ::chmod(path.constData(), 0700) == 0;
#else
    return QFileInfo(folder).isDir();
#endif
}

constexpr std::string_view kFolderPrefix = "murvoedit-";

// The process named in a work folder's name, murvoedit-<process>-XXXXXX; 0 for any other name.
pid_t ProcessOfFolder(std::string_view name) {
    if (!name.starts_with(kFolderPrefix)) return 0;
    name.remove_prefix(kFolderPrefix.size());
    const std::size_t dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 9) return 0;
    pid_t process = 0;
    for (const char digit : name.substr(0, dash)) {
        if (digit < '0' || digit > '9') return 0;
        process = process * 10 + (digit - '0');
    }
    return process;
}

bool ProcessRuns(pid_t process) { return ::kill(process, 0) == 0 || errno != ESRCH; }

// The names in the folder open at `fd` (which stays open).
std::vector<std::string> NamesInFolder(int fd) {
    std::vector<std::string> names;
    const int listed = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return names;
    DIR* folder = ::fdopendir(listed);
    if (folder == nullptr) {
        ::close(listed);
        return names;
    }
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(folder);
    return names;
}

// Whether `name` is the work file or a temporary file of a write into it: what a work folder
// may hold of its own.
bool IsWorkFolderFile(const std::string& name) { return name == WorkFolder::kFileName || name.starts_with('.'); }

// Removes what the editor put in the folder open at `fd`; true when nothing else is in it.
bool EmptyWorkFolder(int fd) {
    bool empty = true;
    for (const std::string& name : NamesInFolder(fd)) {
        if (IsWorkFolderFile(name) && ::unlinkat(fd, name.c_str(), 0) == 0) continue;
        empty = false;
    }
    return empty;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `path` still names the folder open at `fd`, without following a link.
bool NamesOpenFolder(const std::string& path, int fd) {
    struct stat named {};
    struct stat opened {};
    return ::lstat(path.c_str(), &named) == 0 && S_ISDIR(named.st_mode) && ::fstat(fd, &opened) == 0 &&
           opened.st_nlink > 0 && SameFile(named, opened);
}

std::string& WorkFolderOverride() {
    static std::string folder;
    return folder;
}

// Where `path` leads through its chain of symbolic links, also when the last one points at a
// file that does not exist yet.
fs::path Resolved(const fs::path& path) {
    std::error_code error;
    fs::path followed = path;
    for (int hop = 0; hop < 40 && fs::is_symlink(fs::symlink_status(followed, error)); ++hop) {
        const fs::path target = fs::read_symlink(followed, error);
        if (error) break;
        followed = target.is_absolute() ? target : followed.parent_path() / target;
    }
    const fs::path canonical = fs::weakly_canonical(followed, error);
    return error ? followed.lexically_normal() : canonical;
}

}  // namespace

murvo::Status WorkFolder::Make(const std::vector<std::string>& parents) {
    Remove();
    std::string reasons;
    const QString name = QString::fromLatin1(kFolderPrefix.data(), static_cast<qsizetype>(kFolderPrefix.size())) +
                         QString::number(::getpid()) + "-XXXXXX";
    for (const std::string& parent : parents) {
        RemoveFoldersOfEndedEditors(parent);
        // QTemporaryDir makes the folder with mkdir's exclusive create and mode 0700.
        QTemporaryDir made(FromPath(parent) + "/" + name);
        if (!made.isValid()) {
            reasons += "\n" + parent + ": " + made.errorString().toStdString();
            continue;
        }
        made.setAutoRemove(false);
        const std::string folder = ToPath(made.path());
        // Held open and locked from now on: what is done in it is done through this descriptor.
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || !NamesOpenFolder(folder, fd)) {
            reasons += "\n" + folder + ": " + std::strerror(errno);
            if (fd >= 0) ::close(fd);
            ::rmdir(folder.c_str());
            continue;
        }
        folder_ = folder;
        fd_ = fd;
        return murvo::Status::Ok();
    }
    if (parents.empty()) reasons = "\nThere is neither a runtime folder nor a data folder to make it in.";
    return murvo::Status::Fail("Cannot make a folder for the work file." + reasons);
}

std::string WorkFolder::WorkFile() const { return folder_.empty() ? std::string() : folder_ + "/" + kFileName; }

std::string WorkFolder::WorkFileAccess() const {
    if (folder_.empty()) return {};
    return "/proc/self/fd/" + std::to_string(fd_) + "/" + kFileName;
}

std::string WorkFolder::Shown(std::string message) const {
    if (folder_.empty()) return message;
    const std::string access = "/proc/self/fd/" + std::to_string(fd_);
    for (std::size_t at = message.find(access); at != std::string::npos; at = message.find(access, at))
        message.replace(at, access.size(), folder_);
    return message;
}

bool WorkFolder::Usable() const {
    return !folder_.empty() && NamesOpenFolder(folder_, fd_) && ::faccessat(fd_, ".", W_OK, AT_EACCESS) == 0;
}

murvo::Status WorkFolder::PrepareWorkFile() const {
    // A large left-over (the copy a text save made) is freed off this thread, as after a load.
    RemoveFile(WorkFileAccess());
    const int fd = ::openat(fd_, kFileName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return murvo::Status::Fail("Cannot write " + WorkFile() + ": " + std::strerror(errno) + ".");
    ::close(fd);
    return murvo::Status::Ok();
}

void WorkFolder::Abandon() {
    Close();
    folder_.clear();
}

void WorkFolder::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void WorkFolder::Remove() {
    if (folder_.empty()) return;
    // Only the work file and the hidden temporary files of writes into it: anything else in the
    // folder was put there by the user, and the folder then stays with it. A folder swapped in
    // under the name is another's, and stays too.
    if (EmptyWorkFolder(fd_) && NamesOpenFolder(folder_, fd_)) ::rmdir(folder_.c_str());
    Close();
    folder_.clear();
}

void WorkFolder::RemoveFile(const std::string& path) const {
    WaitForFreeing();
#ifdef Q_OS_UNIX
    // Smaller files go at once.
    constexpr off_t kLargeFile = off_t{1} << 20;
    // Without following a link or waiting for a FIFO's writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd >= 0) {
        struct stat status {};
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size >= kLargeFile &&
            ::unlink(path.c_str()) == 0) {
            try {
                freeing_ = std::thread([fd] { ::close(fd); });
            } catch (const std::system_error&) {
                ::close(fd);
            }
            return;
        }
        ::close(fd);
    }
#endif
    std::error_code error;
    fs::remove(path, error);
}

void WorkFolder::WaitForFreeing() const {
    if (freeing_.joinable()) freeing_.join();
}

void RemoveFoldersOfEndedEditors(const std::string& parent) {
    const int parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) return;
    for (const std::string& name : NamesInFolder(parentFd)) {
        const pid_t process = ProcessOfFolder(name);
        if (process <= 0 || process == ::getpid() || ProcessRuns(process)) continue;
        const int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat status {};
        // A lock still held is an editor that runs under another process number (another
        // namespace); a folder of another user's is not ours to empty.
        if (::fstat(fd, &status) == 0 && status.st_uid == ::getuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            EmptyWorkFolder(fd))
            ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
        ::close(fd);
    }
    ::close(parentFd);
}

std::vector<std::string> WorkFolderParents(const std::string& override) {
    if (!override.empty()) return {override};
    std::vector<std::string> parents;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && IsPrivateFolder(runtime)) parents.push_back(ToPath(runtime));
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!data.isEmpty() && QDir().mkpath(data) && MakeOwnFolderPrivate(data)) parents.push_back(ToPath(data));
    return parents;
}

std::string EditorsSharedFolder() {
    const std::vector<std::string> parents = WorkFolderParents(WorkFolderOverride());
    return parents.empty() ? std::string() : parents.front() + "/murvoedit-open";
}

bool IsWorkFile(const std::string& chosen, const std::string& workFile) {
    return !workFile.empty() && NamesSameFile(chosen, workFile);
}

bool NamesSameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    if (Resolved(fs::absolute(a, error)) == Resolved(fs::absolute(b, error))) return true;
    return fs::equivalent(a, b, error) && !error;
}

void EditorWorkFile::SetFolderForTesting(const std::string& folder) { WorkFolderOverride() = folder; }

murvo::Status EditorWorkFile::Make() {
    const murvo::Status made = folder_.Make(WorkFolderParents(WorkFolderOverride()));
    path_ = folder_.WorkFile();
    handling_.m_strWorkFile = folder_.WorkFileAccess();
    return made;
}

void EditorWorkFile::GiveUpIfChosen(const std::string& chosen) {
    if (!IsWorkFile(chosen, path_)) return;
    folder_.Abandon();
    Make();
}

bool EditorWorkFile::MoveAfterFailure() {
    if (folder_.Path().empty() || folder_.Usable()) return false;
    const std::string lost = folder_.Path() + "/";
    if (!Make().ok()) return false;
    if (tellMoved_)
        tellMoved_(
            "The work file's folder " + lost +
            " is gone, was moved or replaced, or can no longer be written.\n\nMurvoEdit keeps its work file in " +
            folder_.Path() + "/ from now on.");
    return true;
}

murvo::Status EditorWorkFile::WriteOnce(const std::function<murvo::Status()>& write) {
    if (path_.empty())
        if (murvo::Status made = Make(); !made.ok()) return made;
    handling_.m_strWorkFile = folder_.WorkFileAccess();
    if (murvo::Status prepared = folder_.PrepareWorkFile(); !prepared.ok()) return prepared;
    murvo::Status written = write();
    if (!written.ok()) written.message = folder_.Shown(written.message);
    return written;
}

murvo::Status EditorWorkFile::Write(const std::function<murvo::Status()>& write) {
    // A folder moved or swapped since the last write is noticed before anything goes into it.
    MoveAfterFailure();
    murvo::Status written = WriteOnce(write);
    if (!written.ok() && MoveAfterFailure()) written = WriteOnce(write);
    return written;
}

void EditorWorkFile::Remove() const {
    if (!path_.empty()) folder_.RemoveFile(folder_.WorkFileAccess());
}
