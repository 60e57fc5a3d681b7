// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpoolFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/sendfile.h>
#endif

#include <cerrno>
#include <memory>
#include <system_error>

#include "FileMessages.h"

namespace murvo {

namespace {

// Collects data in a temporary file and later copies it whole to an output stream. The calls build
// on one another: Create makes and opens the file, Take appends an input to it, FinishWriting
// closes it, and CopyTo reads it back through its path. CopyTo does not flush out_, so bytes still
// buffered there would be missing from the copy.
constexpr std::size_t kBlockSize = 1 << 20;

}  // namespace

SpoolFile::~SpoolFile() {
    if (path_.empty()) return;
    out_.close();
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

Status SpoolFile::Create() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) return Status::Fail("Cannot make a temporary file: " + error.message() + ".");
    std::string name = (folder / "murvo-XXXXXX").string();
    errno = 0;
    // mkstemp makes the file with mode 0600 under a name no other process holds.
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return CannotWrite("a temporary file in " + folder.string(), SystemReason(errno, "creation failed"));
    ::close(fd);
    // Set before the open below, so that the destructor removes the file even when that open
    // fails.
    path_ = name;
    errno = 0;
    out_.open(path_, std::ios::binary | std::ios::trunc);
    if (!out_) return CannotWrite(path_.string(), SystemReason(errno, "open failed"));
    return Status::Ok();
}

Status SpoolFile::Take(std::istream& in, const std::string& inName) {
    const std::unique_ptr<char[]> block(new char[kBlockSize]);
    errno = 0;
    while (in) {
        in.read(block.get(), static_cast<std::streamsize>(kBlockSize));
        // The last read usually comes up short and fails the stream, yet gcount still counts its
        // bytes, so they are written before the loop tests `in` again.
        out_.write(block.get(), in.gcount());
        if (!out_) return WriteFailed();
    }
    if (in.bad() || !in.eof()) return ReadFailed(inName);
    return Status::Ok();
}

Status SpoolFile::FinishWriting() {
    errno = 0;
    out_.close();
    // Closing writes out what is still buffered, so a full disk may show only here.
    if (!out_) return WriteFailed();
    return Status::Ok();
}

Status SpoolFile::CopyTo(std::ostream& out, int outFd) {
    std::ifstream in;
    errno = 0;
    in.open(path_, std::ios::binary);
    if (!in) return CannotOpen(path_.string(), SystemReason(errno, "open failed"));
    // Bytes buffered in `out` must reach the descriptor before Send writes to it directly. A
    // failure of `out` shows in its own state, not in the Status, so the caller has to check both.
    if (!out.flush()) return Status::Ok();
    switch (outFd == kNoDescriptor ? Sent::kNotSupported : Send(outFd)) {
    case Sent::kAll: return Status::Ok();
    case Sent::kWriteFailed: out.setstate(std::ios::badbit); return Status::Ok();
    case Sent::kReadFailed: return ReadFailed(path_.string());
    case Sent::kNotSupported: break;
    }
    const std::unique_ptr<char[]> block(new char[kBlockSize]);
    while (in && out) {
        in.read(block.get(), static_cast<std::streamsize>(kBlockSize));
        out.write(block.get(), in.gcount());
    }
    if (in.bad()) return ReadFailed(path_.string());
    return Status::Ok();
}

SpoolFile::Sent SpoolFile::Send(int outFd) const {
#ifdef __linux__
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Sent::kNotSupported;
    // Only the first call may fall back: the copy in blocks starts at the file's beginning and
    // would repeat bytes already sent.
    bool first = true;
    for (;;) {
        errno = 0;
        // With a null offset each call moves fd's own position, so a partial send of the 16 MiB
        // asked for goes on where it stopped.
        const ssize_t sent = ::sendfile(outFd, fd, nullptr, kBlockSize * 16);
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0) {
            const int error = errno;
            ::close(fd);
            // close may have changed errno, which the caller's message may need.
            errno = error;
            // Descriptors that this copy does not serve are left to the copy in blocks.
            if (first && (error == EINVAL || error == ENOSYS)) return Sent::kNotSupported;
            return error == EIO ? Sent::kReadFailed : Sent::kWriteFailed;
        }
        first = false;
        if (sent == 0) break;
    }
    ::close(fd);
    return Sent::kAll;
#else
    (void)outFd;
    return Sent::kNotSupported;
#endif
}

Status SpoolFile::WriteFailed() const { return CannotWrite(path_.string(), SystemReason(errno, "write error")); }

}  // namespace murvo
