// SPDX-License-Identifier: GPL-3.0-or-later
#include "Replace.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "AsciiCase.h"
#include "FileMessages.h"
#include "Markup.h"
#include "Parts.h"

namespace murvo {

namespace {

// Finds a text in a string table's IDs and Values and replaces hits singly or all at once. The
// constructor prepares the lookup tables that FindIn uses on each text, which is first put in
// tagged form when tags are on. FindFrom yields a hit that Replace checks again before writing,
// while ReplaceAll has ReplaceInRows gather changes without touching the table and writes them
// afterwards in one batch. Both ways ask Refusal before storing a changed text. The column order
// here puts a row's ID before its Value in each pass.
constexpr int kColumns[] = {StringTable::kIdColumn, StringTable::kValueColumn};

constexpr bool IsWordByte(char c) {
    // Plain char may be signed, and bytes from 0x80 up would then be negative and fail the last
    // test.
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           byte == '_' || byte >= 0x80;
}

std::size_t CountOf(std::string_view text, char byte) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), byte));
}

}  // namespace

Replacer::Replacer(std::string_view find, std::string_view replacement, ReplaceOptions options)
    : find_(find), replacement_(replacement), options_(options) {
    for (std::size_t byte = 0; byte < fold_.size(); ++byte)
        fold_[byte] = options_.matchCase ? static_cast<unsigned char>(byte) : kAsciiLower[byte];
    // Horspool's table: for the byte under the pattern's last place, the distance from its last
    // occurrence in the rest of the pattern to the end; the full length where it does not occur.
    std::array<std::size_t, 256> shiftOfFolded{};
    shiftOfFolded.fill(find_.size());
    // For "abca" this gives a 3, b 2, c 1 and other bytes 4. The last byte is left out, as it
    // would give a shift of 0 and the search would stand still; a later occurrence overwrites an
    // earlier one, which keeps the shift small enough to miss no hit.
    for (std::size_t i = 0; i + 1 < find_.size(); ++i)
        shiftOfFolded[fold_[static_cast<unsigned char>(find_[i])]] = find_.size() - 1 - i;
    // Spread back over unfolded bytes, so that FindIn can look up a byte of the text directly.
    for (std::size_t byte = 0; byte < shift_.size(); ++byte) shift_[byte] = shiftOfFolded[fold_[byte]];

    // With case ignored, "Tag" fails this test because T and t fold alike, while "3x" passes it.
    firstByteExact_ =
        !find_.empty() && std::count(fold_.begin(), fold_.end(), fold_[static_cast<unsigned char>(find_.front())]) == 1;
    // No tag stands for a CR, so only the replacement itself can bring one; tags can make an LF.
    mayAddCr_ = replacement_.find('\r') != std::string::npos;
    mayAddLfToIds_ = options_.withTags || replacement_.find('\n') != std::string::npos;
}

// Reads without a bounds check: the caller must make sure that the find text's length from `at` on
// lies within `text`.
bool Replacer::Matches(std::string_view text, std::size_t at) const {
    for (std::size_t j = find_.size(); j-- > 0;)
        if (fold_[static_cast<unsigned char>(text[at + j])] != fold_[static_cast<unsigned char>(find_[j])])
            return false;
    return true;
}

// Either end of the text counts as a word boundary. "cat" is whole in "a cat." but not in "cat_1",
// where a word byte follows.
bool Replacer::IsWholeWord(std::string_view text, std::size_t at) const {
    const std::size_t end = at + find_.size();
    return (at == 0 || !IsWordByte(text[at - 1])) && (end == text.size() || !IsWordByte(text[end]));
}

std::size_t Replacer::FindIn(std::string_view text, std::size_t from) const {
    const std::size_t length = find_.size();
    // Also keeps the unsigned subtraction below from wrapping round.
    if (length == 0 || text.size() < length) return std::string_view::npos;
    const std::size_t lastStart = text.size() - length;
    const auto accepted = [&](std::size_t at) {
        return Matches(text, at) && (!options_.wholeWords || IsWholeWord(text, at));
    };
    if (firstByteExact_) {
        // Candidates lie only at that one byte value, which memchr finds fastest.
        for (std::size_t at = from; at <= lastStart; ++at) {
            // Looks only at possible starts: with 10 bytes of text and a find text of 3, lastStart
            // is 7, and from place 2 on 6 bytes are searched, places 2 to 7.
            const void* found = std::memchr(text.data() + at, find_.front(), lastStart - at + 1);
            if (found == nullptr) break;
            at = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
            if (accepted(at)) return at;
        }
        return std::string_view::npos;
    }
    // The shift depends only on the byte under the pattern's last place, so it holds as well after
    // a match that was rejected for not being a whole word.
    for (std::size_t at = from; at <= lastStart; at += shift_[static_cast<unsigned char>(text[at + length - 1])])
        if (accepted(at)) return at;
    return std::string_view::npos;
}

bool Replacer::InScope(int column) const {
    switch (options_.scope) {
    case ReplaceScope::kIds: return column == StringTable::kIdColumn;
    case ReplaceScope::kValues: return column == StringTable::kValueColumn;
    case ReplaceScope::kBoth: return true;
    }
    return false;
}

// `first` is a hit the caller has already found, so it is not searched for twice. Each search
// resumes in the original text behind the last hit, so inserted text is never searched: replacing
// "aa" by "b" in "aaa" gives "ba" and one hit.
std::size_t Replacer::ReplaceEveryHit(std::string_view text, std::size_t first, std::string& out) const {
    std::size_t hits = 0;
    std::size_t copied = 0;
    for (std::size_t at = first; at != std::string_view::npos; at = FindIn(text, copied)) {
        out.append(text.data() + copied, at - copied);
        out.append(replacement_);
        copied = at + find_.size();
        ++hits;
    }
    out.append(text.data() + copied, text.size() - copied);
    return hits;
}

std::string Replacer::Refusal(const StringTable& table, int row, int column, std::string_view before,
                              std::string_view after) const {
    const bool id = column == StringTable::kIdColumn;
    const char* added = nullptr;
    // The counts are compared, not mere presence, so a text that already holds such a byte can
    // still be changed as long as it gains no more of them.
    if (mayAddCr_ && CountOf(after, '\r') > CountOf(before, '\r')) added = "a CR byte";
    else if (id && mayAddLfToIds_ && CountOf(after, '\n') > CountOf(before, '\n')) added = "a line feed";
    if (added == nullptr) return {};
    const std::string entry = EntryName(static_cast<std::size_t>(row), table.PeekItemText(row, StringTable::kIdColumn));
    return std::string("Cannot replace: the ") + (id ? "ID" : "Value") + " of " + entry + " would hold " + added +
           ". Nothing was replaced.";
}

// The result views either `stored` or `held`, so both must stay unchanged for as long as it is
// used.
std::string_view Replacer::Matched(std::string_view stored, std::string& held) const {
    if (!options_.withTags) return stored;
    CodesToTags(stored, held);
    return held;
}

std::string_view Replacer::Stored(std::string_view matched, std::string& held) const {
    if (!options_.withTags) return matched;
    held = TagsToCodes(matched);
    return held;
}

std::optional<ReplaceHit> Replacer::FindFrom(const StringTable& table, TextPosition from) const {
    std::string tagged;
    for (int row = std::max(from.row, 0); row < table.GetItemCount(); ++row) {
        for (const int column : kColumns) {
            if (!InScope(column) || (row == from.row && column < from.column)) continue;
            // The offset applies only to the text the search starts in; later ones are searched
            // from their beginning.
            const std::size_t start = row == from.row && column == from.column ? from.offset : 0;
            if (const std::size_t at = FindIn(Matched(table.PeekItemText(row, column), tagged), start);
                at != std::string_view::npos)
                return ReplaceHit{{row, column, at}, find_.size()};
        }
    }
    return std::nullopt;
}

ReplaceOneOutcome Replacer::Replace(StringTable& table, const ReplaceHit& hit) const {
    ReplaceOneOutcome outcome;
    // Stays at the hit unless the text is replaced or comes out the same.
    outcome.next = hit.at;
    const auto [row, column, offset] = hit.at;
    if (!InScope(column) || hit.length != find_.size() || find_.empty()) return outcome;
    std::string tagged;
    const std::string_view matched = Matched(table.PeekItemText(row, column), tagged);
    // The length is tested first because Matches does not check it.
    if (offset + find_.size() > matched.size() || !Matches(matched, offset) ||
        (options_.wholeWords && !IsWholeWord(matched, offset)))
        return outcome;

    std::string replaced(matched.substr(0, offset));
    replaced += replacement_;
    // The search goes on after the inserted text, in the text as it will be matched next time.
    std::string stored;
    std::string matchedAgain;
    // The text up to the end of the insertion goes to its stored form and back, as that trip may
    // change its length. Without tags both steps return it as it is: a hit at offset 4 with a
    // replacement of 3 bytes gives 7.
    const std::size_t next = Matched(Stored(replaced, stored), matchedAgain).size();
    replaced.append(matched.substr(offset + find_.size()));
    const std::string after(Stored(replaced, stored));
    std::string before = table.GetItemText(row, column);
    // Nothing to write or undo, yet the search moves on, so that the same hit is not met again at
    // once.
    if (after == before) {
        outcome.next = {row, column, next};
        return outcome;
    }
    outcome.refusal = Refusal(table, row, column, before, after);
    if (!outcome.refusal.empty()) return outcome;

    table.SetItemText(row, column, after);
    outcome.change = TextChange{row, column, std::move(before)};
    outcome.next = {row, column, next};
    return outcome;
}

// Replace All's changes to some rows, found before any is made: the old texts, the new ones
// one after another, and the first refusal, after which the rows were not searched further.
struct Replacer::RowsOutcome {
    std::string refusal;
    std::size_t replacements = 0;
    std::size_t entriesChanged = 0;
    TextChanges changes;
    std::string afterTexts;
    // One end for each entry of `changes`, in the same order, so one index picks both the old and
    // the new text.
    std::vector<std::size_t> afterEnds;

    std::string_view After(std::size_t change) const {
        const std::size_t begin = change == 0 ? 0 : afterEnds[change - 1];
        return std::string_view(afterTexts).substr(begin, afterEnds[change] - begin);
    }
};

void Replacer::ReplaceInRows(const StringTable& table, int first, int end, RowsOutcome& outcome) const {
    // The buffers every text is matched and replaced in, so that a text costs no allocation of
    // its own here.
    std::string tagged;
    // Separate buffers, since `matched` may view the first while this one is filled, and `after`
    // views this one or the third.
    std::string replaced;
    std::string converted;
    for (int row = first; row < end; ++row) {
        bool rowChanged = false;
        for (const int column : kColumns) {
            if (!InScope(column)) continue;
            const std::string_view before = table.PeekItemText(row, column);
            const std::string_view matched = Matched(before, tagged);
            const std::size_t hit = FindIn(matched, 0);
            if (hit == std::string_view::npos) continue;
            replaced.clear();
            const std::size_t hits = ReplaceEveryHit(matched, hit, replaced);
            const std::string_view after = Stored(replaced, converted);
            // Hits that leave the stored text the same are not counted as replacements.
            if (after == before) continue;
            outcome.refusal = Refusal(table, row, column, before, after);
            if (!outcome.refusal.empty()) return;
            outcome.changes.Add(row, column, before);
            outcome.afterTexts.append(after);
            outcome.afterEnds.push_back(outcome.afterTexts.size());
            outcome.replacements += hits;
            rowChanged = true;
        }
        if (rowChanged) ++outcome.entriesChanged;
    }
}

ReplaceAllOutcome Replacer::ReplaceAll(StringTable& table) const {
    // The table does not change while its parts are searched, so threads may read it at once.
    const auto rows = static_cast<std::size_t>(table.GetItemCount());
    const std::size_t parts = PartsFor(rows);
    std::vector<RowsOutcome> found(parts);
    // Neighbouring parts share a bound, so no row is missed or done twice: 100000 rows in 3 parts
    // split at 33333 and 66666. Each part writes only to its own element of `found`, which needs
    // no lock.
    InParts(parts, [&](std::size_t part) {
        ReplaceInRows(table, static_cast<int>(rows * part / parts), static_cast<int>(rows * (part + 1) / parts),
                      found[part]);
    });

    ReplaceAllOutcome outcome;
    for (RowsOutcome& part : found) {
        // The refusal of the first text in table order, as a pass from the top would meet it.
        if (!part.refusal.empty()) return {std::move(part.refusal), 0, 0, {}};
    }
    std::size_t changes = 0;
    for (const RowsOutcome& part : found) changes += part.changes.size();
    if (changes == 0) return outcome;
    // The changes are gathered before any text is written, so that running out of memory here
    // leaves the table as it was.
    outcome.changes.Reserve(changes);
    for (RowsOutcome& part : found) {
        outcome.replacements += part.replacements;
        outcome.entriesChanged += part.entriesChanged;
        // Moves only the old texts out; the new ones stay in `found` for the writing below.
        outcome.changes.Append(std::move(part.changes));
    }
    table.BeginBatch();
    try {
        std::size_t next = 0;
        for (const RowsOutcome& part : found) {
            for (std::size_t i = 0; i < part.afterEnds.size(); ++i, ++next) {
                // `next` runs on across the parts while `i` starts again in each; they stay paired
                // because the changes were appended in part order.
                const TextChangeView change = outcome.changes[next];
                table.SetItemText(change.row, change.column, part.After(i));
            }
        }
    } catch (const std::bad_alloc&) {
        // The batch is closed on this path too, before the exception leaves.
        table.EndBatch();
        throw ReplaceStoppedPartway();
    }
    table.EndBatch();
    return outcome;
}

}  // namespace murvo
