#include "FileHandling.h"

#include <cerrno>
#include <filesystem>
#include <memory>
#include <new>

#include "AtomicFile.h"
#include "FileMessages.h"
#include "GameTableFile.h"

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

// A FIFO or a device is never opened: its reader would wait for a writer, or read for ever.
Status RefuseSpecialSource(const std::string& source) {
    std::error_code error;
    const char* kind = SpecialKind(fs::status(source, error));
    if (kind == nullptr) return Status::Ok();
    return Status::Fail("Cannot open " + source + ": it is " + kind + ", not a regular file, so it is not read.");
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return fs::equivalent(a, b, error) && !error;
}

Status CopyThroughBuffer(const std::string& source, const std::string& destination, Durability durability) {
    std::ifstream in;
    if (Status opened = OpenForReading(source, in); !opened.ok()) return opened;
    return WriteFileAtomically(
        destination,
        [&](std::ostream& out) {
            // Through one reused buffer: a large file costs neither its size in memory nor the
            // time to fill that much fresh memory.
            constexpr std::size_t kChunk = 1 << 18;
            const std::unique_ptr<char[]> chunk(new char[kChunk]);
            errno = 0;
            while (in && out) {
                in.read(chunk.get(), static_cast<std::streamsize>(kChunk));
                out.write(chunk.get(), in.gcount());
            }
            if (in.bad()) return Status::Fail("Cannot read " + source + ": " + SystemReason(errno, "read error") + ".");
            return Status::Ok();
        },
        durability);
}

}  // namespace

Status FileHandling::LoadBin(const std::string& gameFile) {
    if (m_strWorkFile.empty()) return Status::Fail("Cannot read " + gameFile + ": no work file is set.");
    if (Status refused = RefuseSpecialSource(gameFile); !refused.ok()) return refused;
    try {
        GameFileConverter converter;
        if (Status opened = converter.Open(gameFile); !opened.ok()) return opened;
        const Status written = WriteFileAtomically(
            m_strWorkFile, [&](std::ostream& out) { return converter.WriteLinePairs(out, m_strWorkFile); },
            Durability::kWorkFile);
        if (!written.ok()) return written;
        m_nCount = converter.Header().entryCount;
    } catch (const std::bad_alloc&) {
        return Status::Fail(NotEnoughMemoryMessage("load", gameFile));
    }
    return Status::Ok();
}

Status FileHandling::CopyFileBytes(std::string source, std::string destination) {
    if (Status refused = RefuseSpecialSource(source); !refused.ok()) return refused;
    if (SameFile(source, destination)) return Status::Ok();
    try {
        return CopyThroughBuffer(source, destination,
                                 destination == m_strWorkFile ? Durability::kWorkFile : Durability::kOnDisk);
    } catch (const std::bad_alloc&) {
        return Status::Fail(NotEnoughMemoryMessage("copy", source));
    }
}

}  // namespace murvo
