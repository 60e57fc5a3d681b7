#include "FileHandling.h"

#include <cerrno>
#include <memory>

#include "AtomicFile.h"
#include "FileMessages.h"
#include "GameTableFile.h"
#include "ReadFile.h"

namespace murvo {

HRESULT FileHandling::LoadBin(const std::string& gameFile) {
    if (m_strWorkFile.empty()) return Fail(CannotRead(gameFile, "no work file is set"));
    GameFileConverter converter;
    if (Status opened = converter.Open(gameFile); !opened.ok()) return Fail(opened);
    const Status written = WriteFileAtomically(
        m_strWorkFile, [&](std::ostream& out) { return converter.WriteLinePairs(out, m_strWorkFile); },
        Durability::kWorkFile);
    if (!written.ok()) return Fail(written);
    m_nCount = converter.Header().entryCount;
    errorMessage_.clear();
    return S_OK;
}

HRESULT FileHandling::CopyFileBytes(std::string source, std::string destination) {
    std::ifstream in;
    if (Status opened = OpenForReading(source, in); !opened.ok()) return Fail(opened);
    const Status written = WriteFileAtomically(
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
            if (in.bad()) return ReadFailed(source);
            return Status::Ok();
        },
        destination == m_strWorkFile ? Durability::kWorkFile : Durability::kOnDisk);
    if (!written.ok()) return Fail(written);
    errorMessage_.clear();
    return S_OK;
}

HRESULT FileHandling::Fail(const Status& status) {
    errorMessage_ = status.message;
    return E_FAIL;
}

}  // namespace murvo
