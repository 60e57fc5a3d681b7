// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What tells whether a file on disk is still the one the editor read or wrote: which file it
// is (device and inode), when it was last modified, and its size. Another program's save
// changes at least one of them, whether it writes in place or renames a new file over it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace murvo {

struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t modifiedNs = 0;
    std::uint64_t size = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file `path` leads to (after links); none when there is no file there.
std::optional<FileStamp> StampOf(const std::string& path);

// A stamp as one line of text, and back; none for a text that is not one.
std::string StampText(const FileStamp& stamp);
std::optional<FileStamp> ParseStampText(std::string_view text);

}  // namespace murvo
