// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The plain operations that the editor's figures are measured against.
#include <cstddef>
#include <string>
#include <string_view>

#include "StringTable.h"

namespace murvo::bench {

// Found in no Value of the generated tables: its first six letters start many partial matches.
inline constexpr std::string_view kMissingText = "dragon's";

// Every Value of `table`, each followed by a NUL, in one buffer.
std::string JoinValues(const StringTable& table);

// The first position of `needle` in `haystack` with A-Z folded, or npos: a byte-by-byte scan
// through a folding table, the simplest way to search one buffer.
std::size_t RawFoldScan(std::string_view haystack, std::string_view needle);

}  // namespace murvo::bench
