// SPDX-License-Identifier: GPL-3.0-or-later
#include "LengthLimits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace murvo::project {

bool MatchesPattern(std::string_view pattern, std::string_view id) {
    // Backtracks only to the last star, so that the match takes linear time in practice.
    std::size_t p = 0;
    // For the pattern "a*bc" and the ID "abxbc": the star is noted at 1, "b" matches, "c" fails on
    // "x", and matching resumes after the star, one byte further on each time, until "bc" fits at
    // the end.
    std::size_t i = 0;
    std::size_t starAt = std::string_view::npos;
    std::size_t resumeAt = 0;
    while (i < id.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == id[i])) {
            ++p;
            ++i;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = i;
        } else if (starAt != std::string_view::npos) {
            // The star takes in one more byte of the ID, and the pattern starts again just behind
            // it.
            p = starAt + 1;
            i = ++resumeAt;
        } else {
            // A mismatch before the first star is final, as nothing earlier can be stretched.
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The ID is used up here, so the pattern must be too, save for stars that stand for nothing:
    // "ab*" matches "ab", "abc" does not.
    return p == pattern.size();
}

// The lines are views into `text`, which must outlive them. There is always at least one: "a^b"
// and a line feed give "a", "b" and an empty line, and an empty text gives one empty line, in step
// with LineCount().
std::vector<std::string_view> GameLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '^' && text[at] != '\n') continue;
        lines.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

std::uint32_t LineCount(std::string_view text) {
    std::uint32_t lines = 1;
    // The comparison is added as 0 or 1.
    for (const char c : text) lines += c == '^' || c == '\n';
    return lines;
}

namespace {

// %g drops trailing zeros, so 1.50 reads "1.5" and 10.0 reads "10"; it keeps six significant
// digits.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The word agrees with the limit, not the amount: "3 of 1 byte". Growth is measured in bytes as
// well.
const char* Unit(LimitKind kind, std::uint64_t limit) {
    switch (kind) {
    case LimitKind::kGrowth:
    case LimitKind::kBytes: return limit == 1 ? "byte" : "bytes";
    case LimitKind::kLines: return limit == 1 ? "line" : "lines";
    case LimitKind::kPixels: return limit == 1 ? "pixel" : "pixels";
    }
    return "";
}

// Keeps the tighter of two limits.
void Tighten(std::optional<LengthLimit>& tightest, std::optional<std::uint32_t> LengthLimit::*member,
             const LengthLimit& limit) {
    if (!(limit.*member)) return;
    // The whole limit is kept, not just its figure, because a pixel limit needs its font and size
    // later. Of equal figures the first in the settings' order stays.
    if (!tightest || *(limit.*member) < *((*tightest).*member)) tightest = limit;
}

}  // namespace

std::string LimitFigure::Text() const {
    std::string text = std::to_string(amount) + " of " + std::to_string(limit) + " " + Unit(kind, limit);
    if (!about.empty()) text += (kind == LimitKind::kPixels ? " in " : ", ") + about;
    return text;
}

std::vector<LimitFigure> MeasureLimits(const ProjectSettings& settings, std::string_view id, std::string_view source,
                                       std::string_view translation, const TextWidth* width) {
    std::vector<LimitFigure> figures;
    // An empty source would allow 0 bytes and put every translation over, so it gets no growth
    // figure. The product is rounded down: 5 bytes at 1.5 allow 7.
    if (settings.maxGrowth && !source.empty()) {
        const auto limit =
            static_cast<std::uint64_t>(std::floor(static_cast<double>(source.size()) * *settings.maxGrowth));
        figures.push_back(
            {LimitKind::kGrowth, translation.size(), limit, Number(*settings.maxGrowth) + " times its source"});
    }
    // Kept apart because each figure may come from a different pattern: one limit can be tightest
    // in bytes and another in lines.
    std::optional<LengthLimit> bytes;
    std::optional<LengthLimit> lines;
    std::optional<LengthLimit> pixels;
    for (const LengthLimit& limit : settings.limits) {
        if (!MatchesPattern(limit.pattern, id)) continue;
        Tighten(bytes, &LengthLimit::bytes, limit);
        Tighten(lines, &LengthLimit::lines, limit);
        Tighten(pixels, &LengthLimit::pixels, limit);
    }
    if (bytes) figures.push_back({LimitKind::kBytes, translation.size(), *bytes->bytes, {}});
    if (lines) figures.push_back({LimitKind::kLines, LineCount(translation), *lines->lines, {}});
    if (pixels && width != nullptr)
        figures.push_back({LimitKind::kPixels,
                           width->WidestLine(GameLines(translation), pixels->font, pixels->fontSize), *pixels->pixels,
                           pixels->font + " " + Number(pixels->fontSize)});
    return figures;
}

std::optional<std::uint32_t> ParseLimitCount(std::string_view word) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be a number: "12px", "+5", an empty word, 0 and 4294967296, which does
    // not fit, all give none.
    if (error != std::errc() || end != word.data() + word.size() || value == 0) return std::nullopt;
    return value;
}

std::optional<double> ParsePositiveNumber(std::string_view word) {
    double value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars also reads "nan" and "inf"; the negated comparison refuses the first, isfinite()
    // the second.
    if (error != std::errc() || end != word.data() + word.size() || !(value > 0) || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string InvalidLimitReason(const LengthLimit& limit) {
    // The pattern is checked first, so a limit with both faults reports only this one.
    if (limit.pattern.empty()) return "a limit needs an ID pattern";
    if (limit.pixels && (limit.font.empty() || !(limit.fontSize > 0)))
        return "a limit in pixels needs a font and a size";
    return {};
}

void SetLimit(std::vector<LengthLimit>& limits, const LengthLimit& limit) {
    // Patterns are compared as text, so "a*" and "a**" are two entries. A limit found is replaced
    // whole, not merged: setting only bytes drops its earlier lines figure. It keeps its place in
    // the list, which decides ties in MeasureLimits().
    const auto same = std::find_if(limits.begin(), limits.end(),
                                   [&](const LengthLimit& each) { return each.pattern == limit.pattern; });
    const bool kept = limit.bytes || limit.lines || limit.pixels;
    if (same == limits.end()) {
        if (kept) limits.push_back(limit);
    } else if (kept) {
        *same = limit;
    } else {
        limits.erase(same);
    }
}

}  // namespace murvo::project
