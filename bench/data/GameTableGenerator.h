// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Deterministic test material for the benchmarks: game string table files of any size and
// long Values, made of words with the game's control codes and accented bytes.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "StringTable.h"

namespace murvo::bench {

// How many words a generated Value has, chosen evenly between the two.
struct ValueWords {
    int fewest = 3;
    int most = 9;
};
// Values of about 60 bytes, the project's own material.
inline constexpr ValueWords kShortValues{3, 9};
// Values of about 280 bytes, as a game's dialogue has.
inline constexpr ValueWords kDialogueValues{20, 60};

// A game string table file of `count` entries: IDs of about 20 bytes, Values of `words` words
// with "^", "~1".."~9", line feeds and accented Windows-1252 bytes. The same count gives the
// same bytes on every machine.
std::string MakeGameTableBytes(std::uint32_t count, ValueWords words = kShortValues);
// The same bytes written to `out` as they are made, so that a file of ten million entries
// needs no memory of its size; false when `out` failed.
bool WriteGameTableBytes(std::uint32_t count, ValueWords words, std::ostream& out);

// The table of that game file, read from memory as the editor reads a game file.
StringTable MakeGameTable(std::uint32_t count, ValueWords words = kShortValues);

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
