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

#include "StringTableDlg.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <system_error>

namespace {

namespace fs = std::filesystem;

QString FromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// A runtime folder that another user owns could have our folder renamed away under us.
bool IsOwnFolder(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.isDir()) return false;
#ifdef Q_OS_UNIX
    return info.ownerId() == ::getuid();
#else
    return true;
#endif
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
    for (const std::string& parent : parents) {
        // QTemporaryDir makes the folder with mkdir's exclusive create and mode 0700.
        QTemporaryDir made(FromPath(parent) + "/murvoedit-XXXXXX");
        if (made.isValid()) {
            made.setAutoRemove(false);
            folder_ = ToPath(made.path());
            return murvo::Status::Ok();
        }
        reasons += "\n" + parent + ": " + made.errorString().toStdString();
    }
    if (parents.empty()) reasons = "\nThere is neither a runtime folder nor a data folder to make it in.";
    return murvo::Status::Fail("Cannot make a folder for the work file." + reasons);
}

std::string WorkFolder::WorkFile() const { return folder_.empty() ? std::string() : folder_ + "/" + kFileName; }

bool WorkFolder::Usable() const {
    const QFileInfo info(FromPath(folder_));
    return !folder_.empty() && info.isDir() && info.isWritable();
}

murvo::Status WorkFolder::PrepareWorkFile() const {
    // A large left-over (the copy a text save made) is freed off this thread, as after a load.
    RemoveFile(WorkFile());
    QFile file(FromPath(WorkFile()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return murvo::Status::Fail("Cannot write " + WorkFile() + ": " + file.errorString().toStdString() + ".");
    return murvo::Status::Ok();
}

void WorkFolder::Remove() {
    if (folder_.empty()) return;
    std::error_code error;
    // Only the work file and the hidden temporary files of writes into it: anything else in the
    // folder was put there by the user, and the folder then stays with it.
    for (const auto& entry : fs::directory_iterator(folder_, error)) {
        const std::string name = entry.path().filename().string();
        if (name == kFileName || name.starts_with('.')) fs::remove(entry.path(), error);
    }
    fs::remove(folder_, error);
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

std::vector<std::string> WorkFolderParents(const std::string& override) {
    if (!override.empty()) return {override};
    std::vector<std::string> parents;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && IsOwnFolder(runtime)) parents.push_back(ToPath(runtime));
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!data.isEmpty() && QDir().mkpath(data)) parents.push_back(ToPath(data));
    return parents;
}

bool IsWorkFile(const std::string& chosen, const std::string& workFile) {
    if (workFile.empty()) return false;
    std::error_code error;
    if (Resolved(chosen) == Resolved(workFile)) return true;
    return fs::equivalent(chosen, workFile, error) && !error;
}

void CStringTableDlg::SetWorkFolderForTesting(const std::string& folder) { WorkFolderOverride() = folder; }

murvo::Status CStringTableDlg::MakeWorkFolder() {
    const murvo::Status made = m_workFolder.Make(WorkFolderParents(WorkFolderOverride()));
    m_strWorkFile = m_workFolder.WorkFile();
    m_fileHandling.m_strWorkFile = m_strWorkFile;
    return made;
}

void CStringTableDlg::GiveUpWorkFileIfChosen(const std::string& chosen) {
    if (!IsWorkFile(chosen, m_strWorkFile)) return;
    m_workFolder.Abandon();
    MakeWorkFolder();
}

bool CStringTableDlg::MoveWorkFileAfterFailure() {
    if (m_workFolder.Path().empty() || m_workFolder.Usable()) return false;
    const std::string lost = m_workFolder.Path() + "/";
    if (!MakeWorkFolder().ok()) return false;
    // A message never shows under the Loading window of an open.
    m_loadingDlg.DestroyWindow();
    MessageBox("The work file's folder " + lost + " can no longer be written.\n\nMurvoEdit keeps its work file in " +
                   m_workFolder.Path() + "/ from now on.",
               {}, MB_OK | MB_ICONINFORMATION);
    return true;
}

murvo::Status CStringTableDlg::WriteWorkFileOnce(const std::function<murvo::Status()>& write) {
    if (m_strWorkFile.empty())
        if (murvo::Status made = MakeWorkFolder(); !made.ok()) return made;
    m_fileHandling.m_strWorkFile = m_strWorkFile;
    if (murvo::Status prepared = m_workFolder.PrepareWorkFile(); !prepared.ok()) return prepared;
    return write();
}

murvo::Status CStringTableDlg::WriteWorkFile(const std::function<murvo::Status()>& write) {
    murvo::Status written = WriteWorkFileOnce(write);
    if (!written.ok() && MoveWorkFileAfterFailure()) written = WriteWorkFileOnce(write);
    return written;
}

void CStringTableDlg::RemoveWorkFile() const {
    if (!m_strWorkFile.empty()) m_workFolder.RemoveFile(m_strWorkFile);
}
