#include "FileHandling.h"

#include "AtomicFile.h"
#include "GameTableFile.h"

namespace murvo {

HRESULT FileHandling::LoadBin(const std::string& gameFile) {
    if (m_strWorkFile.empty()) return Fail(Status::Fail("Cannot read " + gameFile + ": no work file is set."));
    GameFileConverter converter;
    if (Status opened = converter.Open(gameFile); !opened.ok()) return Fail(opened);
    const Status written = WriteFileAtomically(
        m_strWorkFile, [&](std::ostream& out) { return converter.WriteLinePairs(out, m_strWorkFile); });
    if (!written.ok()) return Fail(written);
    m_nCount = converter.Header().entryCount;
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
