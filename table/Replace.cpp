#include "Replace.h"

#include <algorithm>
#include <cstring>

#include "AsciiCase.h"
#include "FileMessages.h"
#include "Markup.h"

namespace murvo {

namespace {

constexpr int kColumns[] = {StringTable::kIdColumn, StringTable::kValueColumn};

constexpr bool IsWordByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           byte == '_' || byte >= 0x80;
}

std::size_t CountOf(std::string_view text, char byte) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), byte));
}

// One text of the table as it is matched: read in place, or converted to its tagged form.
class MatchedText {
public:
    MatchedText(const StringTable& table, int row, int column, bool withTags) {
        const std::string_view stored = table.PeekItemText(row, column);
        if (withTags) {
            tagged_ = CodesToTags(stored);
            view_ = tagged_;
        } else {
            view_ = stored;
        }
    }
    MatchedText(const MatchedText&) = delete;
    MatchedText& operator=(const MatchedText&) = delete;

    // Valid until the table changes.
    std::string_view View() const { return view_; }

private:
    std::string tagged_;
    std::string_view view_;
};

// Puts the texts of `changes` back, last first.
void RestoreTexts(StringTable& table, const std::vector<TextChange>& changes) {
    for (auto change = changes.rbegin(); change != changes.rend(); ++change)
        table.SetItemText(change->row, change->column, change->before);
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
    for (std::size_t i = 0; i + 1 < find_.size(); ++i)
        shiftOfFolded[fold_[static_cast<unsigned char>(find_[i])]] = find_.size() - 1 - i;
    for (std::size_t byte = 0; byte < shift_.size(); ++byte) shift_[byte] = shiftOfFolded[fold_[byte]];

    firstByteExact_ =
        !find_.empty() && std::count(fold_.begin(), fold_.end(), fold_[static_cast<unsigned char>(find_.front())]) == 1;
    // No tag stands for a CR, so only the replacement itself can bring one; tags can make an LF.
    mayAddCr_ = replacement_.find('\r') != std::string::npos;
    mayAddLfToIds_ = options_.withTags || replacement_.find('\n') != std::string::npos;
}

bool Replacer::Matches(std::string_view text, std::size_t at) const {
    for (std::size_t j = find_.size(); j-- > 0;)
        if (fold_[static_cast<unsigned char>(text[at + j])] != fold_[static_cast<unsigned char>(find_[j])])
            return false;
    return true;
}

bool Replacer::IsWholeWord(std::string_view text, std::size_t at) const {
    const std::size_t end = at + find_.size();
    return (at == 0 || !IsWordByte(text[at - 1])) && (end == text.size() || !IsWordByte(text[end]));
}

std::size_t Replacer::FindIn(std::string_view text, std::size_t from) const {
    const std::size_t length = find_.size();
    if (length == 0 || text.size() < length) return std::string_view::npos;
    const std::size_t lastStart = text.size() - length;
    const auto accepted = [&](std::size_t at) {
        return Matches(text, at) && (!options_.wholeWords || IsWholeWord(text, at));
    };
    if (firstByteExact_) {
        // Candidates lie only at that one byte value, which memchr finds fastest.
        for (std::size_t at = from; at <= lastStart; ++at) {
            const void* found = std::memchr(text.data() + at, find_.front(), lastStart - at + 1);
            if (found == nullptr) break;
            at = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
            if (accepted(at)) return at;
        }
        return std::string_view::npos;
    }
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

std::size_t Replacer::ReplaceEveryHit(std::string_view text, std::string& out) const {
    std::size_t hits = 0;
    std::size_t copied = 0;
    for (std::size_t at = FindIn(text, 0); at != std::string_view::npos; at = FindIn(text, copied)) {
        out.append(text.substr(copied, at - copied));
        out += replacement_;
        copied = at + find_.size();
        ++hits;
    }
    if (hits > 0) out.append(text.substr(copied));
    return hits;
}

std::string Replacer::Refusal(const StringTable& table, int row, int column, std::string_view before,
                              std::string_view after) const {
    const bool id = column == StringTable::kIdColumn;
    const char* added = nullptr;
    if (mayAddCr_ && CountOf(after, '\r') > CountOf(before, '\r')) added = "a CR byte";
    else if (id && mayAddLfToIds_ && CountOf(after, '\n') > CountOf(before, '\n')) added = "a line feed";
    if (added == nullptr) return {};
    const std::string entry = EntryName(static_cast<std::size_t>(row), table.PeekItemText(row, StringTable::kIdColumn));
    return std::string("Cannot replace: the ") + (id ? "ID" : "Value") + " of " + entry + " would hold " + added +
           ". Nothing was replaced.";
}

std::string Replacer::Stored(std::string matched) const { return options_.withTags ? TagsToCodes(matched) : matched; }

std::optional<ReplaceHit> Replacer::FindFrom(const StringTable& table, TextPosition from) const {
    for (int row = std::max(from.row, 0); row < table.GetItemCount(); ++row) {
        for (const int column : kColumns) {
            if (!InScope(column) || (row == from.row && column < from.column)) continue;
            const std::size_t start = row == from.row && column == from.column ? from.offset : 0;
            const MatchedText text(table, row, column, options_.withTags);
            if (const std::size_t at = FindIn(text.View(), start); at != std::string_view::npos)
                return ReplaceHit{{row, column, at}, find_.size()};
        }
    }
    return std::nullopt;
}

ReplaceOneOutcome Replacer::Replace(StringTable& table, const ReplaceHit& hit) const {
    ReplaceOneOutcome outcome;
    outcome.next = hit.at;
    const auto [row, column, offset] = hit.at;
    if (!InScope(column) || hit.length != find_.size() || find_.empty()) return outcome;
    const MatchedText text(table, row, column, options_.withTags);
    const std::string_view matched = text.View();
    if (offset + find_.size() > matched.size() || !Matches(matched, offset) ||
        (options_.wholeWords && !IsWholeWord(matched, offset)))
        return outcome;

    std::string replaced(matched.substr(0, offset));
    replaced += replacement_;
    // The search goes on after the inserted text, in the text as it will be matched next time.
    const std::size_t next = options_.withTags ? CodesToTags(TagsToCodes(replaced)).size() : replaced.size();
    replaced.append(matched.substr(offset + find_.size()));
    const std::string after = Stored(std::move(replaced));
    std::string before = table.GetItemText(row, column);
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

ReplaceAllOutcome Replacer::ReplaceAll(StringTable& table) const {
    ReplaceAllOutcome outcome;
    // One buffer for every replaced text, so that a text costs no allocation of its own here.
    std::string replaced;
    bool batching = false;
    for (int row = 0; row < table.GetItemCount(); ++row) {
        bool rowChanged = false;
        for (const int column : kColumns) {
            if (!InScope(column)) continue;
            replaced.clear();
            std::size_t hits = 0;
            {
                const MatchedText text(table, row, column, options_.withTags);
                hits = ReplaceEveryHit(text.View(), replaced);
            }
            if (hits == 0) continue;
            const std::string converted = options_.withTags ? TagsToCodes(replaced) : std::string();
            const std::string_view after = options_.withTags ? std::string_view(converted) : replaced;
            const std::string_view before = table.PeekItemText(row, column);
            if (after == before) continue;
            if (std::string refusal = Refusal(table, row, column, before, after); !refusal.empty()) {
                RestoreTexts(table, outcome.changes);
                if (batching) table.EndBatch();
                return {std::move(refusal), 0, 0, {}};
            }
            if (!batching) {
                table.BeginBatch();
                batching = true;
            }
            outcome.changes.push_back({row, column, std::string(before)});
            table.SetItemText(row, column, after);
            outcome.replacements += hits;
            rowChanged = true;
        }
        if (rowChanged) ++outcome.entriesChanged;
    }
    if (batching) table.EndBatch();
    return outcome;
}

}  // namespace murvo
