#include "FileHandling.h"

#include "AtomicFile.h"
#include "GameTableFile.h"

namespace murvo {

HRESULT FileHandling::LoadBin(const std::string& gameFile) {
    if (m_strWorkFile.empty()) return Fail(Status::Fail("Cannot read " + gameFile + ": no work file is set."));
    std::string bytes;
    if (Status read = ReadWholeFile(gameFile, bytes); !read.ok()) return Fail(read);

    GameTableHeader header;
    const Status written = WriteFileAtomically(m_strWorkFile, [&](std::ostream& out) {
        return WriteGameTableAsLinePairs(bytes, gameFile, out, m_strWorkFile, &header);
    });
    if (!written.ok()) return Fail(written);
    m_nCount = header.entryCount;
    errorMessage_.clear();
    return S_OK;
}

HRESULT FileHandling::CopyFileBytes(std::string source, std::string destination) {
    std::string bytes;
    if (Status read = ReadWholeFile(source, bytes); !read.ok()) return Fail(read);
    const Status written = WriteFileAtomically(destination, [&](std::ostream& out) {
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return Status::Ok();
    });
    if (!written.ok()) return Fail(written);
    errorMessage_.clear();
    return S_OK;
}

HRESULT FileHandling::Fail(const Status& status) {
    errorMessage_ = status.message;
    return E_FAIL;
}

}  // namespace murvo
