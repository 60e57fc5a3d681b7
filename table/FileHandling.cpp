// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileHandling.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <new>

#include "AtomicFile.h"
#include "FileMessages.h"
#include "GameTableFile.h"
#include "ReadFile.h"

namespace murvo {

namespace {

namespace fs = std::filesystem;

// What `status` names when it is neither a regular file nor a folder, or nullptr.
const char* SpecialKind(const fs::file_status& status) {
    switch (status.type()) {
    case fs::file_type::fifo: return "a FIFO";
    case fs::file_type::character:
    case fs::file_type::block: return "a device";
    case fs::file_type::socket: return "a socket";
    case fs::file_type::regular:
    case fs::file_type::directory:
    case fs::file_type::not_found:
    case fs::file_type::none: return nullptr;
    default: return "not a regular file";
    }
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return fs::equivalent(a, b, error) && !error;
}

// A file's bytes as a stream that tells an observer how many have been read, block by block.
class ObservedReads : public std::streambuf {
public:
    ObservedReads(std::streambuf& file, std::uint64_t size, const FileHandling::ReadObserver& observer)
        : file_(file), size_(size), observer_(observer) {
        Tell();
    }

protected:
    int_type underflow() override {
        if (!buffer_) buffer_.reset(new char[kBufferSize]);
        const std::streamsize got = file_.sgetn(buffer_.get(), kBufferSize);
        if (got <= 0) return traits_type::eof();
        setg(buffer_.get(), buffer_.get(), buffer_.get() + got);
        Advance(got);
        return traits_type::to_int_type(*gptr());
    }

    // Large reads go straight from the file into the caller's memory, told a piece at a time.
    std::streamsize xsgetn(char* into, std::streamsize count) override {
        std::streamsize done = std::min<std::streamsize>(count, egptr() - gptr());
        if (done > 0) {
            std::memcpy(into, gptr(), static_cast<std::size_t>(done));
            gbump(static_cast<int>(done));
        }
        while (done < count) {
            const std::streamsize got = file_.sgetn(into + done, std::min(count - done, kPiece));
            if (got <= 0) break;
            done += got;
            Advance(got);
        }
        return done;
    }

private:
    static constexpr std::streamsize kBufferSize = 1 << 16;
    static constexpr std::streamsize kPiece = 1 << 20;

    void Advance(std::streamsize got) {
        read_ += static_cast<std::uint64_t>(got);
        Tell();
    }
    void Tell() const {
        if (observer_) observer_(read_, size_);
    }

    std::streambuf& file_;
    std::uint64_t size_;
    const FileHandling::ReadObserver& observer_;
    std::uint64_t read_ = 0;
    std::unique_ptr<char[]> buffer_;
};

// What an observer is told a file holds; 0 when its size cannot be had.
std::uint64_t SizeOf(const std::string& file) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    return error ? 0 : size;
}

// Through one reused buffer: a large file costs neither its size in memory nor the time to
// fill that much fresh memory.
Status CopyStream(std::istream& in, const std::string& source, std::ostream& out) {
    constexpr std::size_t kChunk = 1 << 18;
    const std::unique_ptr<char[]> chunk(new char[kChunk]);
    errno = 0;
    while (in && out) {
        in.read(chunk.get(), static_cast<std::streamsize>(kChunk));
        out.write(chunk.get(), in.gcount());
    }
    if (in.bad()) return ReadFailed(source);
    return Status::Ok();
}

// The writer's own refusal as it stands; a stream that stopped taking bytes with the system's reason.
Status Finish(std::ofstream& out, Status written, const std::string& file) {
    if (!written.ok()) return out ? written : CannotWrite(file, SystemReason(errno, "write error"));
    out.flush();
    if (out) out.close();
    if (out.fail()) return CannotWrite(file, SystemReason(errno, "write error"));
    return Status::Ok();
}

}  // namespace

Status RefuseSpecialSource(const std::string& source) {
    std::error_code error;
    const char* kind = SpecialKind(std::filesystem::status(source, error));
    if (kind == nullptr) return Status::Ok();
    return CannotOpen(source, std::string("it is ") + kind + ", not a regular file, so it is not read");
}

Status FileHandling::LoadBin(const std::string& gameFile, const ReadObserver& read, LinePairLayout* layout) {
    if (m_strWorkFile.empty()) return CannotRead(gameFile, "no work file is set");
    m_nBytesAfterValueBlock = 0;
    if (Status refused = RefuseSpecialSource(gameFile); !refused.ok()) return refused;
    try {
        std::ifstream file;
        if (Status opened = OpenForReading(gameFile, file); !opened.ok()) return opened;
        std::error_code error;
        const std::uint64_t size = fs::file_size(gameFile, error);
        if (error) return CannotRead(gameFile, error.message());
        ObservedReads observed(*file.rdbuf(), size, read);
        std::istream in(&observed);
        GameFileConverter converter;
        if (Status opened = converter.Open(in, size, gameFile); !opened.ok()) return opened;
        const Status written =
            WriteWorkFile([&](std::ostream& out) { return converter.WriteLinePairs(out, m_strWorkFile, layout); });
        if (!written.ok()) return written;
        m_nCount = converter.Header().entryCount;
        m_nBytesAfterValueBlock = converter.BytesAfterValueBlock();
    } catch (const std::bad_alloc&) {
        return Status::Fail(NotEnoughMemoryMessage("load", gameFile));
    }
    return Status::Ok();
}

Status FileHandling::CopyFileBytes(std::string source, std::string destination, const ReadObserver& read) {
    if (Status refused = RefuseSpecialSource(source); !refused.ok()) return refused;
    if (SameFile(source, destination)) return Status::Ok();
    try {
        std::ifstream file;
        if (Status opened = OpenForReading(source, file); !opened.ok()) return opened;
        ObservedReads observed(*file.rdbuf(), SizeOf(source), read);
        std::istream in(&observed);
        const auto copy = [&](std::ostream& out) { return CopyStream(in, source, out); };
        return destination == m_strWorkFile ? WriteWorkFile(copy) : WriteFileAtomically(destination, copy);
    } catch (const std::bad_alloc&) {
        return Status::Fail(NotEnoughMemoryMessage("copy", source));
    }
}

Status FileHandling::WriteWorkFile(const std::function<Status(std::ostream& out)>& write) const {
    if (m_strWorkFile.empty()) return CannotWrite("the work file", "no work file is set");
    std::error_code error;
    const fs::path folder = fs::path(m_strWorkFile).parent_path();
    if (!fs::is_directory(folder, error))
        return CannotWrite(m_strWorkFile, "the folder " + folder.string() + " does not exist");
    // An empty work file is written as it stands, keeping the mode it was made with; any other
    // goes first. Emptying a file in place instead would make the file system hurry its blocks
    // to the disk, which the work file never needs.
    const fs::file_status status = fs::symlink_status(m_strWorkFile, error);
    const bool empty = fs::is_regular_file(status) && fs::file_size(m_strWorkFile, error) == 0 && !error;
    if (!empty && fs::exists(status)) fs::remove(m_strWorkFile, error);
    errno = 0;
    std::ofstream out(m_strWorkFile, std::ios::binary | (empty ? std::ios::in | std::ios::out : std::ios::out));
    if (!out) return CannotWrite(m_strWorkFile, SystemReason(errno, "the file cannot be created"));
    errno = 0;
    const Status written = Finish(out, write(out), m_strWorkFile);
    if (!written.ok()) {
        out.close();
        fs::remove(m_strWorkFile, error);
    }
    return written;
}

}  // namespace murvo
