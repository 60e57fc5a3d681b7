// SPDX-License-Identifier: GPL-3.0-or-later
#include "Markup.h"

#include <array>
#include <cstring>

namespace murvo {

namespace {

// Converts text between short control codes and readable tags, and searches text for tags or for
// words in angle brackets that resemble them. One constant table drives it all: its code side is
// matched when tags are written, its tag side when they are read back or searched for. Writing
// tags goes through one template that appends to a string and reports the input positions it has
// passed; the public forms differ in who receives those reports and whose string is filled. The
// functions share only constant data, so calls may come in any order.
struct TagRow {
    std::string_view code;
    std::string_view tag;
};

// Both directions try the rows in this order; the first that matches wins.
constexpr std::array<TagRow, 11> kTagTable{{
    {"\n", "<HexNewline>"},
    {"^", "<ASCIINewline>"},
    {"~1", "<TextColor1>"},
    {"~2", "<TextColor2>"},
    {"~3", "<TextColor3>"},
    {"~4", "<TextColor4>"},
    {"~5", "<TextColor5>"},
    {"~6", "<TextColor6>"},
    {"~7", "<TextColor7>"},
    {"~8", "<TextColor8>"},
    {"~9", "<TextColor9>"},
}};

constexpr std::size_t LongestTagSize() {
    std::size_t longest = 0;
    for (const TagRow& row : kTagTable) longest = row.tag.size() > longest ? row.tag.size() : longest;
    return longest;
}
// A longer tag in the table stops the build here until the constant agrees with it again.
static_assert(LongestTagSize() == kLongestTagSize);

// Bytes that can begin a control code; every other byte is copied as it is.
constexpr std::array<bool, 256> MakeCodeStarts() {
    std::array<bool, 256> starts{};
    for (const TagRow& row : kTagTable) {
        // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
        starts[static_cast<unsigned char>(row.code.front())] = true;
    }
    return starts;
}
constexpr std::array<bool, 256> kCodeStarts = MakeCodeStarts();

// The first row of the table whose code (or tag, by `side`) stands at `pos`.
const TagRow* MatchAt(std::string_view text, std::size_t pos, std::string_view TagRow::*side) {
    const std::string_view rest = text.substr(pos);
    for (const TagRow& row : kTagTable) {
        // A code cut off by the end of the text does not match: a last "~" gives null, and so does
        // "~0", which no row holds.
        if (rest.starts_with(row.*side)) {
            return &row;
        }
    }
    return nullptr;
}

// The exact length of the tagged text, so that the result is allocated once.
std::size_t TaggedSize(std::string_view value) {
    // Must step exactly as AppendCodesAsTags does: "ab~1c" counts 2 + 12 + 1 = 15 bytes.
    std::size_t size = 0;
    for (std::size_t i = 0; i < value.size();) {
        const TagRow* row =
            kCodeStarts[static_cast<unsigned char>(value[i])] ? MatchAt(value, i, &TagRow::code) : nullptr;
        size += row != nullptr ? row->tag.size() : 1;
        i += row != nullptr ? row->code.size() : 1;
    }
    return size;
}

// The conversion, appended to `result`, telling `report(first, last)` of each run of steps.
template <typename Report>
void AppendCodesAsTags(std::string_view value, Report report, std::string& result) {
    std::size_t i = 0;
    while (i < value.size()) {
        // Copy the run of plain bytes in one go; each of its bytes is still a step of its own.
        std::size_t runEnd = i;
        while (runEnd < value.size() && !kCodeStarts[static_cast<unsigned char>(value[runEnd])]) {
            ++runEnd;
        }
        if (runEnd > i) {
            result.append(value.data() + i, runEnd - i);
            // The run is not empty here, so runEnd - 1 cannot wrap below zero.
            report(i, runEnd - 1);
            i = runEnd;
            continue;
        }
        const TagRow* row = MatchAt(value, i, &TagRow::code);
        std::size_t consumed = 1;
        if (row != nullptr) {
            result.append(row->tag);
            consumed = row->code.size();
        } else {
            // A byte that can begin a code but does not, such as the "~" in "~x", is copied alone,
            // and the scan goes on at the byte after it.
            result.push_back(value[i]);
        }
        // A code is reported once, at its last byte: "ab~1c" reports (0, 1), (3, 3) and (4, 4),
        // and index 2 is skipped.
        const std::size_t progressIndex = i + consumed - 1;
        report(progressIndex, progressIndex);
        i = progressIndex + 1;
    }
}

template <typename Report>
std::string ConvertCodesToTags(std::string_view value, Report report) {
    std::string result;
    result.reserve(TaggedSize(value));
    AppendCodesAsTags(value, report, result);
    return result;
}

}  // namespace

std::string CodesToTags(std::string_view value, const StepObserver& observer) {
    if (!observer) {
        return ConvertCodesToTags(value, [](std::size_t, std::size_t) {});
    }
    return ConvertCodesToTags(value, [&observer](std::size_t first, std::size_t last) {
        // Both ends of a run count, so the observer gets the same indexes as if each byte had been
        // converted singly.
        for (std::size_t step = first; step <= last; ++step) {
            observer(step);
        }
    });
}

std::string CodesToTags(std::string_view value, const StepRunObserver& observer) {
    if (!observer) {
        return ConvertCodesToTags(value, [](std::size_t, std::size_t) {});
    }
    return ConvertCodesToTags(value, [&observer](std::size_t first, std::size_t last) { observer(first, last); });
}

void CodesToTags(std::string_view value, std::string& tagged) {
    // Earlier content is dropped first, so `value` must not be a view into `tagged`.
    tagged.clear();
    AppendCodesAsTags(
        value, [](std::size_t, std::size_t) {}, tagged);
}

std::string TagsToCodes(std::string_view tagged) {
    std::string result;
    result.reserve(tagged.size());  // Every step appends no more bytes than it consumes.
    std::size_t j = 0;
    while (j < tagged.size()) {
        const void* found = std::memchr(tagged.data() + j, '<', tagged.size() - j);
        const std::size_t tagStart = found != nullptr
                                         ? static_cast<std::size_t>(static_cast<const char*>(found) - tagged.data())
                                         : tagged.size();
        result.append(tagged.data() + j, tagStart - j);
        j = tagStart;
        if (j == tagged.size()) {
            break;
        }
        if (const TagRow* row = MatchAt(tagged, j, &TagRow::tag)) {
            result.append(row->code);
            j += row->tag.size();
        } else {
            // Only the "<" is consumed, so a tag right behind it is still found: "<<HexNewline>"
            // becomes "<" and a line feed.
            result.push_back('<');
            ++j;
        }
    }
    return result;
}

// Tells whether TagsToCodes would replace anything in the text.
bool HoldsTagText(std::string_view text) {
    for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1))
        if (MatchAt(text, at, &TagRow::tag) != nullptr) return true;
    return false;
}

// Gives a view into `text` of the first bracketed word that looks like a tag but is not in the
// table, such as "<TextColor0>" or "<hexnewline>", or an empty view when there is none.
std::string_view FirstTagNearMiss(std::string_view text) {
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto inside = [&](char c) {
        // strchr also finds the terminating NUL of its list, so the scan below has to rule out a
        // NUL byte itself.
        return isLetter(c) || (c >= '0' && c <= '9') || std::strchr(" _-/=.\"'", c) != nullptr;
    };
    for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        if (MatchAt(text, at, &TagRow::tag) != nullptr) continue;
        std::size_t end = at + 1;
        // A letter or slash must follow the "<", so that "a < b" is passed over.
        if (end == text.size() || !(isLetter(text[end]) || text[end] == '/')) continue;
        while (end < text.size() && text[end] != '\0' && inside(text[end])) ++end;
        // A scan stopped by another byte, or by the end of the text, is no near miss; the search
        // resumes at the next "<", so "<a <b>" gives "<b>".
        if (end < text.size() && text[end] == '>') return text.substr(at, end + 1 - at);
    }
    return {};
}

}  // namespace murvo
