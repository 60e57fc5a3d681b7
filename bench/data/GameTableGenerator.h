// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Deterministic test material for the benchmarks: game string table files of any size and
// long Values, made of words with the game's control codes and accented bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "StringTable.h"

namespace murvo::bench {

// A game string table file of `count` entries: IDs of about 20 bytes, Values of 3 to 9 words
// with "^", "~1".."~9", line feeds and accented Windows-1252 bytes. The same count gives the
// same bytes on every machine.
std::string MakeGameTableBytes(std::uint32_t count);

// The table of that game file, read from memory as the editor reads a game file.
StringTable MakeGameTable(std::uint32_t count);

// The table of a million entries that MakeGameTable makes, made once per process for the
// benchmarks that only read it.
const StringTable& MillionEntryTable();

// The table of the source language that `table` translates: its IDs in the opposite order,
// each Value another text with the same control codes ("EN " before it).
StringTable MakeReferenceTable(const StringTable& table);

// A Value of at least `size` bytes made of the same words and codes.
std::string MakeLongValue(std::size_t size);

// A Value of `size` bytes of one kind: "words" (MakeLongValue), "newlines" (only line feeds),
// "carets" (only "^"), "nospaces" (letters and codes without a space). Empty for another kind.
std::string MakeValueOfKind(const std::string& kind, std::size_t size);

}  // namespace murvo::bench
