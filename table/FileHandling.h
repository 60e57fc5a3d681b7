#pragma once
// The editor's file operations: a game file into the work file, and plain file copies.
#include <cstdint>
#include <string>

#include "Status.h"

namespace murvo {

class FileHandling {
public:
    // The entryCount of the game file read last; 0 after construction.
    std::uint32_t m_nCount = 0;
    // Full path of the work file that LoadBin writes.
    std::string m_strWorkFile;

    // Reads the game file at `gameFile` and writes its entries into m_strWorkFile as a
    // line-pair text file (atomically). On failure nothing is touched and ErrorMessage() names
    // the file and the reason.
    HRESULT LoadBin(const std::string& gameFile);

    // Copies `source` over `destination`, atomically: S_OK when every byte arrived, E_FAIL
    // (with ErrorMessage()) when either file cannot be opened, read or written. A copy to any
    // file but m_strWorkFile waits until its bytes are on the disk.
    HRESULT CopyFileBytes(std::string source, std::string destination);

    const std::string& ErrorMessage() const { return errorMessage_; }

private:
    HRESULT Fail(const Status& status);

    std::string errorMessage_;
};

}  // namespace murvo
