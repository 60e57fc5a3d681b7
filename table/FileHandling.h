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
    // line-pair text file (atomically). On failure nothing is touched and the message names
    // the file and the reason; a source that is not a regular file (a FIFO, a device) is
    // refused before anything is read.
    Status LoadBin(const std::string& gameFile);

    // Copies `source` over `destination`, atomically; fails, naming the file and the reason,
    // when either cannot be opened, read or written, and refuses a source that is not a regular
    // file. A file copied onto itself (the same file by any path) is left as it is. A copy to
    // any file but m_strWorkFile waits until its bytes are on the disk.
    Status CopyFileBytes(std::string source, std::string destination);
};

}  // namespace murvo
