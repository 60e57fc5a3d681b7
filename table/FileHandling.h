// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's file operations: a game file into the work file, and plain file copies.
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "Status.h"

namespace murvo {

struct LinePairLayout;

// A FIFO or a device is never opened: its reader would wait for a writer, or read for ever.
// Ok for anything else, which the reader then opens or fails to.
Status RefuseSpecialSource(const std::string& source);

class FileHandling {
public:
    // The entryCount of the game file read last; 0 after construction.
    std::uint32_t m_nCount = 0;
    // The bytes after the Value block of the game file read last, which no entry took.
    std::uint64_t m_nBytesAfterValueBlock = 0;
    // Full path of the work file that LoadBin writes.
    std::string m_strWorkFile;

    // Told, as a file is read, how many of its bytes have been read so far and how many it
    // has: once before the first byte, then after each block, so that a window can show the
    // progress of a long read.
    using ReadObserver = std::function<void(std::uint64_t read, std::uint64_t size)>;

    // Reads the game file at `gameFile` and writes its entries into m_strWorkFile as a
    // line-pair text file. A game file refused before its entries are read leaves the work
    // file as it was; one that fails part-way leaves none. The message names the file and the
    // reason; a source that is not a regular file (a FIFO, a device) is refused unread.
    // `layout`, when given, receives where the work file's lines went.
    Status LoadBin(const std::string& gameFile, const ReadObserver& read = {}, LinePairLayout* layout = nullptr);

    // Copies `source` over `destination`; fails, naming the file and the reason, when either
    // cannot be opened, read or written, and refuses a source that is not a regular file. A
    // copy to m_strWorkFile is written as WriteWorkFile writes; any other is atomic and waits
    // until its bytes are on the disk. A file copied onto itself (by any path) is left as it is.
    Status CopyFileBytes(std::string source, std::string destination, const ReadObserver& read = {});

    // Runs `write` on m_strWorkFile: an empty one, as the editor makes it, is written as it
    // stands and keeps its mode; any other is replaced by a new file. The work file lies in a
    // folder of the editor's own and is read back at once, so no old content need survive a
    // failure; a failed write removes it.
    Status WriteWorkFile(const std::function<Status(std::ostream& out)>& write) const;
};

}  // namespace murvo
