// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileInUse.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// The lock file of `file`: named after its absolute path, links resolved, which stays the same
// when a save renames a new file over it.
std::string LockFileName(const std::string& file) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(file, error);
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    if (!error) path = resolved;
    std::uint64_t hash = 14695981039346656037ull;  // 64-bit FNV-1a
    for (const unsigned char byte : path.string()) hash = (hash ^ byte) * 1099511628211ull;
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.open", static_cast<unsigned long long>(hash));
    return name;
}

// The shared folder, made when missing; false when it is not a folder of this user's alone.
bool MakeRegistry(const std::string& registry) {
    if (::mkdir(registry.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat status {};
    return ::lstat(registry.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::getuid() &&
           (status.st_mode & 077) == 0;
}

// Whether `path` still names the file open at `fd`: a lock file removed by the last editor to
// let go of it, just before this one opened it, is not the one the next editor finds.
bool StillNamed(const std::string& path, int fd) {
    struct stat named {};
    struct stat opened {};
    return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &opened) == 0 && named.st_dev == opened.st_dev &&
           named.st_ino == opened.st_ino;
}

}  // namespace

bool FileInUse::Take(const std::string& file, const std::string& registry) {
    struct stat status {};
    if (file.empty() || ::stat(file.c_str(), &status) != 0) {
        Release();
        return false;
    }
    const std::string lockFile = registry + "/" + LockFileName(file);
    if (fd_ >= 0 && lockFile == lockFile_) return false;
    Release();
    if (!MakeRegistry(registry)) return false;
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        // Alone when the lock can be had whole; then it is shared like every other editor's.
        const bool alone = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (::flock(fd, LOCK_SH) != 0 || !StillNamed(lockFile, fd)) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        lockFile_ = lockFile;
        registry_ = registry;
        return !alone;
    }
    return false;
}

void FileInUse::Release() {
    if (fd_ < 0) return;
    // The last editor to let go removes the lock file, and the folder once it is empty.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0 && StillNamed(lockFile_, fd_)) {
        ::unlink(lockFile_.c_str());
        ::rmdir(registry_.c_str());
    }
    ::close(fd_);
    fd_ = -1;
    lockFile_.clear();
}
