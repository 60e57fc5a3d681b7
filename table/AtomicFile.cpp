// SPDX-License-Identifier: GPL-3.0-or-later
#include "AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

#include "FileMessages.h"

// The system calls below are those std::filesystem has no word for: exclusive creation with
// a chosen mode, writing through a descriptor that keeps the system's reason, advisory locks,
// the mode and owner of an open file, and whether this user may write a file.

namespace murvo {

namespace fs = std::filesystem;

namespace {

constexpr int kMostLinksFollowed = 40;
// How long a write into a FIFO waits for a program to open it for reading.
constexpr auto kFifoReaderWait = std::chrono::seconds(5);

std::string Shown(const fs::path& path) { return path.string(); }

std::string Reason(int error) { return SystemReason(error, "write error"); }

// An open file descriptor, closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    void Reset(int fd) {
        Close();
        fd_ = fd;
    }
    // 0, or the error number a failed close gave (a late write error on some file systems).
    int Close() {
        if (fd_ < 0) return 0;
        const int closed = ::close(fd_);
        fd_ = -1;
        return closed == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// When the bytes written are to reach the disk before the file is used.
enum class Durability { kLater, kStartEarly };

// A stream buffer over a descriptor that keeps the error number of the first failed write,
// so that a full disk or a file size limit is reported in the system's words. For a file that
// must reach the disk, the system is told to start writing each stretch out as soon as it is
// complete, so that the disk works while the rest is made and the last wait is short.
class DescriptorBuffer : public std::streambuf {
public:
    DescriptorBuffer(int fd, Durability durability)
        : fd_(fd), startWriteback_(durability == Durability::kStartEarly), buffer_(new char[kSize]) {
        setp(buffer_.get(), buffer_.get() + kSize);
    }
    int Error() const { return error_; }

protected:
    int_type overflow(int_type byte) override {
        if (!Drain()) return traits_type::eof();
        if (traits_type::eq_int_type(byte, traits_type::eof())) return traits_type::not_eof(byte);
        *pptr() = traits_type::to_char_type(byte);
        pbump(1);
        return byte;
    }
    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
        const auto size = static_cast<std::size_t>(count);
        if (size > static_cast<std::size_t>(epptr() - pptr())) {
            if (!Drain()) return 0;
            if (size >= kSize) return WriteAll(bytes, size) ? count : 0;
        }
        std::memcpy(pptr(), bytes, size);
        pbump(static_cast<int>(size));
        return count;
    }
    int sync() override { return Drain() ? 0 : -1; }

private:
    static constexpr std::size_t kSize = 1 << 16;
    // The stretch handed to the disk at a time.
    static constexpr std::uint64_t kWritebackStep = std::uint64_t{8} << 20;

    bool Drain() {
        const bool written = WriteAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
        setp(buffer_.get(), buffer_.get() + kSize);
        return written;
    }
    bool WriteAll(const char* bytes, std::size_t size) {
        while (error_ == 0 && size > 0) {
            const ssize_t wrote = ::write(fd_, bytes, size);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) error_ = wrote < 0 ? errno : EIO;
            else {
                bytes += wrote;
                size -= static_cast<std::size_t>(wrote);
                written_ += static_cast<std::uint64_t>(wrote);
            }
        }
        if (startWriteback_ && written_ - handedToDisk_ >= kWritebackStep) StartWriteback();
        return error_ == 0;
    }
    // Only a start: the wait for the disk is the fsync's, and a system without this call
    // simply writes everything then.
    void StartWriteback() {
#ifdef SYNC_FILE_RANGE_WRITE
        ::sync_file_range(fd_, static_cast<off_t>(handedToDisk_), static_cast<off_t>(written_ - handedToDisk_),
                          SYNC_FILE_RANGE_WRITE);
#endif
        handedToDisk_ = written_;
    }

    int fd_;
    bool startWriteback_;
    std::unique_ptr<char[]> buffer_;
    int error_ = 0;
    std::uint64_t written_ = 0;
    std::uint64_t handedToDisk_ = 0;
};

// Runs `write` into `fd` and flushes it. A stream that stopped taking bytes is reported
// under the target's name with the system's reason; the writer's own refusals pass on.
Status WriteThrough(int fd, Durability durability, const fs::path& target,
                    const std::function<Status(std::ostream& out)>& write) {
    DescriptorBuffer buffer(fd, durability);
    std::ostream out(&buffer);
    const Status written = write(out);
    if (!written.ok() && out.good()) return written;
    out.flush();
    if (!written.ok() || !out) return CannotWrite(Shown(target), Reason(buffer.Error()));
    return Status::Ok();
}

// The file `target` leads to: itself, or the end of its chain of symbolic links, which need
// not exist yet. Relative links are taken from the folder of the link that holds them.
Status FollowLinks(const fs::path& target, fs::path& file) {
    file = target;
    for (int followed = 0; followed <= kMostLinksFollowed; ++followed) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(file, error))) return Status::Ok();
        const fs::path next = fs::read_symlink(file, error);
        if (error) return CannotWrite(Shown(target), error.message());
        file = next.is_absolute() ? next : file.parent_path() / next;
    }
    return CannotWrite(Shown(target), std::strerror(ELOOP));
}

fs::path FolderOf(const fs::path& file) { return file.parent_path().empty() ? fs::path(".") : file.parent_path(); }

// Whether this user may write `file`, as an open for writing would decide.
bool MayWrite(const fs::path& file, int& error) {
    if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0) return true;
    error = errno;
    return false;
}

// Refuses what cannot be written at all: no file name, a missing folder, a folder, a file
// this user may not write.
Status CheckTarget(const fs::path& target, const fs::path& file) {
    if (file.filename().empty()) return CannotWrite(Shown(target), "the path names no file");
    const fs::path folder = FolderOf(file);
    std::error_code error;
    const fs::file_status folderStatus = fs::status(folder, error);
    if (!fs::exists(folderStatus)) return CannotWrite(Shown(target), "the folder " + Shown(folder) + " does not exist");
    if (!fs::is_directory(folderStatus)) return CannotWrite(Shown(target), Shown(folder) + " is not a folder");
    const fs::file_status status = fs::status(file, error);
    if (fs::is_directory(status)) return CannotWrite(Shown(target), "it is a folder");
    int denied = 0;
    if (fs::exists(status) && !MayWrite(file, denied)) return CannotWrite(Shown(target), Reason(denied));
    return Status::Ok();
}

// Opens an existing FIFO or device for writing, without creating or truncating anything. A
// FIFO opens once a program has it open for reading: the open is retried until one does, for
// a while, rather than block the editor for good.
int OpenInPlace(const fs::path& file, bool isFifo) {
    constexpr int kFlags = O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC;
    if (!isFifo) return ::open(file.c_str(), kFlags);
    const auto giveUp = std::chrono::steady_clock::now() + kFifoReaderWait;
    for (;;) {
        const int fd = ::open(file.c_str(), kFlags | O_NONBLOCK);
        if (fd >= 0) {
            // Writes wait for a slow reader, as they would without the flag.
            const int flags = ::fcntl(fd, F_GETFL);
            if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
            return fd;
        }
        if (errno != ENXIO || std::chrono::steady_clock::now() >= giveUp) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Writes into an existing FIFO or device directly, as a shell's `>` does. Nothing when the
// node was swapped for a regular file meanwhile: that one is replaced as any other.
std::optional<Status> WriteInPlace(const fs::path& target, const fs::path& file, bool isFifo,
                                   const std::function<Status(std::ostream&)>& write) {
    Descriptor fd(OpenInPlace(file, isFifo));
    if (!fd.Valid()) {
        if (isFifo && errno == ENXIO)
            return CannotWrite(Shown(target), "no program opened the FIFO for reading within " +
                                                  std::to_string(kFifoReaderWait.count()) + " seconds");
        return CannotWrite(Shown(target), Reason(errno));
    }
    struct stat opened {};
    if (::fstat(fd.Get(), &opened) == 0 && S_ISREG(opened.st_mode)) return std::nullopt;
    if (Status written = WriteThrough(fd.Get(), Durability::kLater, target, write); !written.ok()) return written;
    if (const int closed = fd.Close(); closed != 0) return CannotWrite(Shown(target), Reason(closed));
    return Status::Ok();
}

// The part of a temporary name that is the same for every save of `fileName`: a hash of the
// name, so that any name the file system takes leaves room for the rest.
std::uint64_t NameHash(const std::string& fileName) {
    std::uint64_t hash = 14695981039346656037ull;  // 64-bit FNV-1a
    for (const unsigned char byte : fileName) hash = (hash ^ byte) * 1099511628211ull;
    return hash;
}

// Whether the process that made a temporary file, whose name goes on with `rest` after the
// prefix ("PID-letters"), may still be running. Unknown counts as running.
bool WriterMayBeRunning(const std::string& rest) {
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || dash > 10) return true;
    long long number = 0;
    for (std::size_t i = 0; i < dash; ++i) {
        if (rest[i] < '0' || rest[i] > '9') return true;
        number = number * 10 + (rest[i] - '0');
    }
    const auto writer = static_cast<pid_t>(number);
    if (number <= 0 || writer != number || writer == ::getpid()) return true;
    return ::kill(writer, 0) == 0 || errno != ESRCH;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes a temporary file whose writer is gone: no process holds its lock.
void RemoveIfUnlocked(const fs::path& leftover) {
    Descriptor fd(::open(leftover.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    if (!fd.Valid() || ::fstat(fd.Get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return;
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) return;
    struct stat named {};
    if (::lstat(leftover.c_str(), &named) == 0 && SameFile(opened, named)) ::unlink(leftover.c_str());
}

// Removes the temporary files that killed saves of `fileName` left in `folder`.
void RemoveLeftovers(const fs::path& folder, const std::string& fileName) {
    const std::string prefix = TemporaryFilePrefix(fileName);
    std::vector<fs::path> stale;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
            !WriterMayBeRunning(name.substr(prefix.size())))
            stale.push_back(entry->path());
    }
    for (const fs::path& leftover : stale) RemoveIfUnlocked(leftover);
}

FolderSync& FolderSyncCall() {
    static FolderSync sync;
    return sync;
}

// Syncs `folder`, so that a rename into it survives a power cut; 0 or the error number.
int SyncFolder(const fs::path& folder) {
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.Valid()) return errno;
    if (FolderSyncCall()) return FolderSyncCall()(fd.Get());
    // A file system that cannot sync folders (EINVAL) keeps its renames by other means.
    if (::fsync(fd.Get()) != 0 && errno != EINVAL) return errno;
    return 0;
}

// A temporary file beside the file it will replace, locked while this process writes it, and
// removed unless it was renamed.
class TemporaryFile {
public:
    TemporaryFile() = default;
    ~TemporaryFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Creates a new file named after `fileName` in `folder`, with `mode` (less the umask).
    int Create(const fs::path& folder, const std::string& fileName, mode_t mode) {
        static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        std::random_device seed;
        std::minstd_rand pick(seed());
        const std::string start = TemporaryFilePrefix(fileName) + std::to_string(::getpid()) + "-";
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = start;
            for (int i = 0; i < 6; ++i) name += kLetters[pick() % (sizeof kLetters - 1)];
            const fs::path candidate = folder / name;
            const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (fd < 0 && errno == EEXIST) continue;
            if (fd < 0) return errno;
            fd_.Reset(fd);
            path_ = candidate;
            // The lock tells a later save that this writer is still at work; a file system
            // without locks still has the process number in the name.
            ::flock(fd, LOCK_EX | LOCK_NB);
            return 0;
        }
        return EEXIST;
    }

    int Fd() const { return fd_.Get(); }
    const fs::path& Path() const { return path_; }
    int Close() { return fd_.Close(); }
    void Keep() { path_.clear(); }

private:
    Descriptor fd_;
    fs::path path_;
};

// The replaced file's permissions, and its owner and group where this user may set them, so
// that the new content is no more readable than the old one was.
void KeepModeAndOwner(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Only root gives a file away; a user may still give it a group of their own.
        [[maybe_unused]] const int groupKept = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    ::fchmod(fd, old.st_mode & 07777);
}

// Writes a new or regular `file` through a temporary file renamed over it.
Status Replace(const fs::path& target, const fs::path& file, const std::function<Status(std::ostream&)>& write) {
    const fs::path folder = FolderOf(file);
    const std::string fileName = file.filename().string();
    RemoveLeftovers(folder, fileName);

    struct stat old {};
    const bool existed = ::stat(file.c_str(), &old) == 0;
    TemporaryFile temporary;
    // A new file gets the usual mode under the umask. One that replaces a file is the owner's
    // alone until it takes the old file's mode; it stays readable to its owner, so that a later
    // save can look at it when its writer was killed.
    const mode_t mode = existed ? 0600 & (old.st_mode | 0400) : 0666;
    if (const int failed = temporary.Create(folder, fileName, mode); failed != 0)
        return CannotWrite(Shown(target), SystemReason(failed, "the file cannot be created"));

    if (Status written = WriteThrough(temporary.Fd(), Durability::kStartEarly, target, write); !written.ok())
        return written;
    if (::fsync(temporary.Fd()) != 0)
        return CannotWrite(Shown(target), SystemReason(errno, "the data did not reach the disk"));
    if (::stat(file.c_str(), &old) == 0) KeepModeAndOwner(temporary.Fd(), old);
    if (const int closed = temporary.Close(); closed != 0) return CannotWrite(Shown(target), Reason(closed));

    std::error_code error;
    fs::rename(temporary.Path(), file, error);
    if (error) return CannotWrite(Shown(target), error.message());
    temporary.Keep();
    if (const int unsynced = SyncFolder(folder); unsynced != 0)
        return CannotWrite(Shown(target), "its new content is in place, but the folder " + Shown(folder) +
                                              " did not reach the disk (" + SystemReason(unsynced, "sync error") +
                                              "), so a power cut could still lose it");
    return Status::Ok();
}

}  // namespace

void SetFolderSyncForTesting(FolderSync sync) { FolderSyncCall() = std::move(sync); }

std::string TemporaryFilePrefix(const std::string& fileName) {
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(NameHash(fileName)));
    return ".murvo-" + std::string(hash) + ".tmp-";
}

Status WriteFileAtomically(const fs::path& target, const std::function<Status(std::ostream& out)>& write) {
    fs::path file;
    if (Status followed = FollowLinks(target, file); !followed.ok()) return followed;
    if (Status checked = CheckTarget(target, file); !checked.ok()) return checked;
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        if (std::optional<Status> written = WriteInPlace(target, file, fs::is_fifo(status), write)) return *written;
    }
    return Replace(target, file, write);
}

}  // namespace murvo
