// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a memory reads a text in its tag form: the words it is found by, its numbers, how alike
// two texts are with their numbers set apart, and what differs between them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace murvo::memory {

// A text in one case (each character's simple case folding, unless `keepCase`), with the
// offset in the original of each of its bytes and, last, the original's length.
struct FoldedText {
    std::string text;
    std::vector<std::size_t> origin;
};
FoldedText FoldCase(std::string_view text, bool keepCase);

// The keys a text is found by: each word's first few bytes in lower case (so that "Crown" and
// "crowns" meet), a number as one key whatever its digits; tags are left out. Each key once.
std::vector<std::string> IndexKeys(std::string_view tagged);
// The same keys, each with `prefix` before it, as 64-bit hashes in rising order: what the
// memory's index is keyed by.
void IndexKeyHashes(std::string_view tagged, std::string_view prefix, std::vector<std::uint64_t>& hashes);

// A number of a text: a run of digits, with the "," or "." between digits ("1,000", "2.5");
// the digits inside a tag (<TextColor1>) are the tag's.
struct NumberAt {
    std::size_t offset = 0;
    std::string_view digits;
};
std::vector<NumberAt> NumbersOf(std::string_view tagged);

// The text with each number replaced by one byte (0x01), so that numbers compare as equal.
std::string WithoutNumbers(std::string_view tagged);

// How alike `source` is to the entry's source `entry`, from 0 to 1: their similarity with the
// numbers set apart, less 0.01 for each number that differs, since a number is changed in the
// suggestion and is not text to translate anew.
double MatchScore(std::string_view entry, std::string_view source);

// `translation` of `matchSource` made for `entry`: where the two sources hold as many numbers
// and some differ, each such number of the translation is changed to the entry's. A number of
// the match that stands for two different numbers of the entry is left as it was.
std::string AdaptNumbers(std::string_view entry, std::string_view matchSource, std::string_view translation);

// A piece of a matched source, against the entry's source.
struct DiffPiece {
    enum class Kind { kSame, kOnlyInMatch, kOnlyInEntry };
    Kind kind = Kind::kSame;
    std::string text;

    bool operator==(const DiffPiece&) const = default;
};
// `matchSource` in pieces by words: those it shares with `entry`, those only it has, and where
// `entry` has words it lacks, those words.
std::vector<DiffPiece> DiffAgainst(std::string_view entry, std::string_view matchSource);

}  // namespace murvo::memory
