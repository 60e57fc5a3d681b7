// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The messages the file operations give: "Cannot read NAME: REASON." and its kin, the
// system's reason for a failed operation, and how an entry is named.
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "Status.h"

namespace murvo {

// A failure to read, write or open the file the user knows as `name`, for `reason` (a phrase
// without a final full stop).
inline Status CannotRead(const std::string& name, const std::string& reason) {
    return Status::Fail("Cannot read " + name + ": " + reason + ".");
}
inline Status CannotWrite(const std::string& name, const std::string& reason) {
    return Status::Fail("Cannot write " + name + ": " + reason + ".");
}
inline Status CannotOpen(const std::string& name, const std::string& reason) {
    return Status::Fail("Cannot open " + name + ": " + reason + ".");
}

// The system's wording of `error`, or `fallback` when the failure left no error number.
inline std::string SystemReason(int error, const char* fallback) {
    return error != 0 ? std::string(std::strerror(error)) : std::string(fallback);
}

// A mapped input another program cut short while it was converted, or read.
inline Status ChangedWhileConverted(const std::string& name) {
    return CannotRead(name, "it changed while it was converted");
}
inline Status ChangedWhileRead(const std::string& name) { return CannotRead(name, "it changed while it was read"); }
// A read of `name` that failed just now, in the system's words when it left an error number.
inline Status ReadFailed(const std::string& name) { return CannotRead(name, SystemReason(errno, "read error")); }

// "Not enough memory to load NAME.": what a failed allocation while `doing` NAME tells the user.
inline std::string NotEnoughMemoryMessage(std::string_view doing, const std::string& name) {
    return "Not enough memory to " + std::string(doing) + " " + name + ".";
}

// `entry 3 (ID "MENU_START")`, counting from 1 as the user does; line breaks and NULs in the
// ID are spelled out so that the message keeps its shape, and a long ID is cut.
inline std::string EntryName(std::size_t row, std::string_view id) {
    constexpr std::size_t kShownBytes = 60;
    std::string shown;
    for (std::size_t i = 0; i < id.size() && i < kShownBytes; ++i) {
        switch (id[i]) {
        case '\r': shown += "\\r"; break;
        case '\n': shown += "\\n"; break;
        case '\0': shown += "\\0"; break;
        default: shown += id[i]; break;
        }
    }
    if (id.size() > kShownBytes) shown += "...";
    return "entry " + std::to_string(row + 1) + " (ID \"" + shown + "\")";
}

}  // namespace murvo
