// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a translation measures against its project's limits: its growth over its source, and the
// bytes, lines and pixels that the limits whose pattern matches its ID allow.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ProjectFile.h"

namespace murvo::project {

// Whether `id` matches `pattern`, where `*` stands for any bytes and `?` for one.
bool MatchesPattern(std::string_view pattern, std::string_view id);

// Lines as the game breaks them: one more than the `^` and line feeds in the text.
std::uint32_t LineCount(std::string_view text);

// Measures the widest line of a text in a font, as the editor's toolkit draws it.
class TextWidth {
public:
    virtual ~TextWidth() = default;
    // The width in pixels of the widest of `lines` (texts in the game's code page).
    virtual std::uint32_t WidestLine(const std::vector<std::string_view>& lines, const std::string& font,
                                     double size) const = 0;
};

enum class LimitKind { kGrowth, kBytes, kLines, kPixels };

// One measure of a translation and the most its limit allows.
struct LimitFigure {
    LimitKind kind = LimitKind::kBytes;
    std::uint64_t amount = 0;
    std::uint64_t limit = 0;
    // The limit's own words: "1.5 times its source", "DejaVu Sans 10".
    std::string about;

    bool Exceeded() const { return amount > limit; }
    // "42 of 32 bytes", "3 of 2 lines", "250 of 200 pixels in DejaVu Sans 10".
    std::string Text() const;
};

// The figures that apply to the entry `id`: its growth when the project has a limit for it
// and the source is not empty, and for each of bytes, lines and pixels the tightest limit of
// the patterns that match. Pixels only with a `width` to measure them.
std::vector<LimitFigure> MeasureLimits(const ProjectSettings& settings, std::string_view id, std::string_view source,
                                       std::string_view translation, const TextWidth* width);

// The lines of a text as the game breaks them.
std::vector<std::string_view> GameLines(std::string_view text);

// A limit's figure as a user gives it: a whole number greater than 0, or none.
std::optional<std::uint32_t> ParseLimitCount(std::string_view word);
// A growth limit or a font size as a user gives it: a number greater than 0, or none.
std::optional<double> ParsePositiveNumber(std::string_view word);
// Why a limit cannot be kept ("a limit in pixels needs a font and a size"), or empty.
std::string InvalidLimitReason(const LengthLimit& limit);
// Puts `limit` in place of the one with its pattern, or after the others; a limit with no
// figure removes its pattern's.
void SetLimit(std::vector<LengthLimit>& limits, const LengthLimit& limit);

}  // namespace murvo::project
