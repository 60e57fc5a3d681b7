// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One mapping of an input file for every reader: the file's bytes in memory without a copy,
// guarded against another process cutting the file short meanwhile.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "Status.h"

namespace murvo {

// A file's bytes, mapped read-only into memory for as long as the object lives.
class MappedFile {
public:
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    // Maps the regular file `file`; the message names `shownName` and the reason.
    Status Map(const std::filesystem::path& file, const std::string& shownName);
    std::string_view Bytes() const { return {data_, size_}; }
    // Whether the file has become shorter than its mapping since it was mapped. Bytes read past
    // its new end read as zeros, where the system would end the program, so a pass over them
    // ends as any other; its result is then to be refused.
    bool Shrank() const;
    // Lets the system take back every page of the mapping that was read so far, so that they
    // no longer count as this process's memory; a later read brings each back from the file.
    void DropPages() const;

private:
    const char* data_ = nullptr;
    std::size_t size_ = 0;
    int fd_ = -1;
    int watchSlot_ = -1;
};

}  // namespace murvo
