// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Find and replace over the string table's IDs, Values or both: the next hit from a position,
// the replacement of one hit, and Replace All in one pass that returns the texts it changed.
#include <array>
#include <cstddef>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "StringTable.h"
#include "TextChanges.h"

namespace murvo {

enum class ReplaceScope { kIds, kValues, kBoth };

struct ReplaceOptions {
    ReplaceScope scope = ReplaceScope::kBoth;
    // Off: A-Z and a-z compare alike and every other byte exactly, as find-next compares.
    bool matchCase = false;
    // A hit counts only when neither the byte before it nor the byte after it is a word byte:
    // an ASCII letter or digit, '_', or any byte from 0x80 up (the letters of 8-bit code pages).
    bool wholeWords = false;
    // Texts are matched in the tagged form Advanced Edit shows (CodesToTags), so "<TextColor1>"
    // finds "~1" and a replacement may hold tags; a changed text goes back through TagsToCodes.
    bool withTags = false;
};

// A place in one text of the table; `offset` counts bytes of the text as matched (its tagged
// form when matching with tags).
struct TextPosition {
    int row = 0;
    int column = StringTable::kIdColumn;
    std::size_t offset = 0;
};

struct ReplaceHit {
    TextPosition at;
    std::size_t length = 0;
};

struct ReplaceOneOutcome {
    // Why nothing was changed (a CR into a text, an LF into an ID), naming the entry; empty
    // otherwise.
    std::string refusal;
    // The change made; none when the hit was refused or its text no longer holds the find
    // text there.
    std::optional<TextChange> change;
    // Where the search goes on: just after the inserted text.
    TextPosition next;
};

// Replace All ran out of memory while writing the new texts: the rows written so far keep
// theirs, and no undo step records them.
struct ReplaceStoppedPartway : std::bad_alloc {
    const char* what() const noexcept override { return "Replace All stopped partway for want of memory"; }
};

struct ReplaceAllOutcome {
    std::string refusal;
    std::size_t replacements = 0;
    std::size_t entriesChanged = 0;
    // In table order, a row's ID before its Value; only the texts that changed.
    TextChanges changes;
};

// The find text, its replacement and the options, ready to search any number of texts.
class Replacer {
public:
    // An empty find text has no hits.
    Replacer(std::string_view find, std::string_view replacement, ReplaceOptions options);

    // The first hit at or after `from`, rows in order and a row's ID before its Value; none when
    // the rest of the table holds none.
    std::optional<ReplaceHit> FindFrom(const StringTable& table, TextPosition from) const;

    // Replaces `hit` when its text still holds an acceptable hit at that place.
    ReplaceOneOutcome Replace(StringTable& table, const ReplaceHit& hit) const;

    // Replaces every hit, left to right without overlap, in one pass over the table; a large
    // table is searched in parts side by side before any text is written. The table's listener
    // hears one reset, and none when nothing changed. A refusal leaves every text as it was.
    ReplaceAllOutcome ReplaceAll(StringTable& table) const;

private:
    struct RowsOutcome;
    // The changes Replace All makes to the rows from `first` up to `end`, without making them;
    // it stops at the first refusal.
    void ReplaceInRows(const StringTable& table, int first, int end, RowsOutcome& outcome) const;
    // The first acceptable hit in `text` at or after `from`, or npos.
    std::size_t FindIn(std::string_view text, std::size_t from) const;
    bool Matches(std::string_view text, std::size_t at) const;
    bool IsWholeWord(std::string_view text, std::size_t at) const;
    bool InScope(int column) const;
    // `text` with every hit from the one at `first` on replaced, appended to `out`; returns
    // the number of hits.
    std::size_t ReplaceEveryHit(std::string_view text, std::size_t first, std::string& out) const;
    // Why storing `after` in place of `before` is refused, or empty.
    std::string Refusal(const StringTable& table, int row, int column, std::string_view before,
                        std::string_view after) const;
    // A stored text as it is matched (CodesToTags with tags), and a matched text as it is
    // stored (TagsToCodes with tags); without tags the text itself. A converted text is kept
    // in `held`.
    std::string_view Matched(std::string_view stored, std::string& held) const;
    std::string_view Stored(std::string_view matched, std::string& held) const;

    std::string find_;
    std::string replacement_;
    ReplaceOptions options_;
    // Each byte as compared: folded unless matching case.
    std::array<unsigned char, 256> fold_{};
    // How far a search may move on when the pattern's last byte lies over a byte of the text.
    std::array<std::size_t, 256> shift_{};
    // Whether only one byte value compares equal to the find text's first byte.
    bool firstByteExact_ = false;
    // Whether a replacement can add a CR to any text, or an LF to an ID, so that the changed
    // texts need a look.
    bool mayAddCr_ = false;
    bool mayAddLfToIds_ = false;
};

}  // namespace murvo
