// SPDX-License-Identifier: GPL-3.0-or-later
#include "LengthLimits.h"

#include <cmath>
#include <cstdio>
#include <optional>

namespace murvo::project {

bool MatchesPattern(std::string_view pattern, std::string_view id) {
    // Backtracks only to the last star, so that the match takes linear time in practice.
    std::size_t p = 0;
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
            p = starAt + 1;
            i = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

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
    for (const char c : text) lines += c == '^' || c == '\n';
    return lines;
}

namespace {

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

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
    if (settings.maxGrowth && !source.empty()) {
        const auto limit =
            static_cast<std::uint64_t>(std::floor(static_cast<double>(source.size()) * *settings.maxGrowth));
        figures.push_back(
            {LimitKind::kGrowth, translation.size(), limit, Number(*settings.maxGrowth) + " times its source"});
    }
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

}  // namespace murvo::project
