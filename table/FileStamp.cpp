// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileStamp.h"

#include <sys/stat.h>

#include <charconv>

namespace murvo {

// Identifies a file by what stat reports and carries that stamp through text as four decimal
// numbers, parsed back in the order StampText writes them.
std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat status {};
    if (path.empty() || ::stat(path.c_str(), &status) != 0) return std::nullopt;
    FileStamp stamp;
    stamp.device = static_cast<std::uint64_t>(status.st_dev);
    stamp.inode = static_cast<std::uint64_t>(status.st_ino);
    // Widened to 64 bits before the multiplication; 2 s and 5 ns give 2000000005.
    stamp.modifiedNs = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    stamp.size = static_cast<std::uint64_t>(status.st_size);
    return stamp;
}

std::string StampText(const FileStamp& stamp) {
    return std::to_string(stamp.device) + " " + std::to_string(stamp.inode) + " " + std::to_string(stamp.modifiedNs) +
           " " + std::to_string(stamp.size);
}

std::optional<FileStamp> ParseStampText(std::string_view text) {
    FileStamp stamp;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    // Reads one number at `at` and steps past the single space after it; the last must end the
    // text. from_chars skips no blanks, so "1  2 3 4" and "1 2 3 4 " both give none.
    const auto field = [&](auto& value, bool last) {
        const auto [next, error] = std::from_chars(at, end, value);
        if (error != std::errc() || (last ? next != end : next == end || *next != ' ')) return false;
        at = last ? next : next + 1;
        return true;
    };
    // Evaluated left to right, stopping at the first bad field.
    if (!field(stamp.device, false) || !field(stamp.inode, false) || !field(stamp.modifiedNs, false) ||
        !field(stamp.size, true))
        return std::nullopt;
    return stamp;
}

}  // namespace murvo
