// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the game file's reader and writer share: the sizes of its fields, and the texts the
// reader refuses, which the writer therefore never writes.
#include <cstdint>
#include <limits>
#include <string_view>

namespace murvo::game_layout {

inline constexpr std::uint64_t kHeaderSize = 12;
inline constexpr std::uint64_t kRecordSize = 8;
inline constexpr std::uint64_t kMaxBlockSize = std::numeric_limits<std::uint32_t>::max();

// What an ID holds that keeps it from reading back as itself ("a CR byte"), or nullptr: the
// reader refuses line breaks, which would break the lines of its text form, and a NUL would
// end the ID early.
const char* IdProblem(std::string_view id);
// The same for a Value, in which a line feed and NULs are kept.
const char* ValueProblem(std::string_view value);

}  // namespace murvo::game_layout
