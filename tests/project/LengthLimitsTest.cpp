// SPDX-License-Identifier: GPL-3.0-or-later
// The limits a translation is measured against: patterns over IDs, bytes, lines, pixels and
// growth, and the figure each shows.
#include <gtest/gtest.h>

#include "LengthLimits.h"

namespace murvo::project {
namespace {

struct PatternCase {
    const char* pattern;
    const char* id;
    bool matches;
};

TEST(LengthLimitsTest, PatternsMatchIdsAsGlobs) {
    const PatternCase cases[] = {
        {"MENU_*", "MENU_START", true},     {"MENU_*", "MENU_", true},
        {"MENU_*", "XMENU_START", false},   {"*_TITLE", "QUEST_TITLE", true},
        {"*_TITLE", "QUEST_TITLES", false}, {"HUD_?", "HUD_1", true},
        {"HUD_?", "HUD_12", false},         {"*", "", true},
        {"A*B*C", "AxxBxxBxxC", true},      {"A*B*C", "AxxBxxBxxD", false},
        {"EXACT", "EXACT", true},           {"EXACT", "exact", false},
    };
    for (const PatternCase& each : cases)
        EXPECT_EQ(MatchesPattern(each.pattern, each.id), each.matches) << each.pattern << " on " << each.id;
    // A pattern of many stars against a long ID that does not match stays fast.
    EXPECT_FALSE(MatchesPattern("*a*a*a*a*a*a*b", std::string(5000, 'a')));
}

// Widths in a font where every byte is 10 pixels wide.
class TenPixels : public TextWidth {
public:
    std::uint32_t WidestLine(const std::vector<std::string_view>& lines, const std::string& font,
                             double size) const override {
        asked = font + " " + std::to_string(static_cast<int>(size));
        std::size_t widest = 0;
        for (std::string_view line : lines) widest = std::max(widest, line.size());
        return static_cast<std::uint32_t>(widest * 10);
    }
    mutable std::string asked;
};

std::vector<std::string> Texts(const std::vector<LimitFigure>& figures) {
    std::vector<std::string> texts;
    for (const LimitFigure& figure : figures) texts.push_back(figure.Text() + (figure.Exceeded() ? " !" : ""));
    return texts;
}

TEST(LengthLimitsTest, EachKindShowsItsFigureAndTheTightestLimitHolds) {
    ProjectSettings settings;
    settings.maxGrowth = 1.5;
    settings.limits = {{"MENU_*", 40, 3, std::nullopt, "", 0},
                       {"MENU_START", 32, std::nullopt, std::nullopt, "", 0},
                       {"MENU_*", std::nullopt, std::nullopt, 200, "DejaVu Sans", 10},
                       {"OTHER", 1, 1, 1, "", 0}};
    const std::string translation = std::string(42, 'x') + "^second\nthird^fourth";
    TenPixels width;
    EXPECT_EQ(Texts(MeasureLimits(settings, "MENU_START", std::string(30, 's'), translation, &width)),
              (std::vector<std::string>{"62 of 45 bytes, 1.5 times its source !", "62 of 32 bytes !", "4 of 3 lines !",
                                        "420 of 200 pixels in DejaVu Sans 10 !"}));
    EXPECT_EQ(width.asked, "DejaVu Sans 10");
    // Without a way to measure pixels, none are shown; an empty source has no growth.
    EXPECT_EQ(Texts(MeasureLimits(settings, "MENU_X", "", "Start", nullptr)),
              (std::vector<std::string>{"5 of 40 bytes", "1 of 3 lines"}));
    EXPECT_TRUE(MeasureLimits(settings, "NONE", "", "anything", &width).empty());
}

TEST(LengthLimitsTest, LinesBreakAtCaretsAndLineFeeds) {
    EXPECT_EQ(LineCount(""), 1u);
    EXPECT_EQ(LineCount("one^two\nthree"), 3u);
    EXPECT_EQ(LineCount("^^"), 3u);
    EXPECT_EQ(GameLines("a^bb\nccc"), (std::vector<std::string_view>{"a", "bb", "ccc"}));
}

TEST(LengthLimitsTest, FiguresAreReadAsGiven) {
    const std::pair<const char*, std::optional<std::uint32_t>> counts[] = {
        {"32", 32u},        {"0", std::nullopt},           {"-1", std::nullopt},        {"3x", std::nullopt},
        {"", std::nullopt}, {"99999999999", std::nullopt}, {"4294967295", 4294967295u},
    };
    for (const auto& [word, count] : counts) EXPECT_EQ(ParseLimitCount(word), count) << word;
    const std::pair<const char*, std::optional<double>> numbers[] = {
        {"1.5", 1.5},          {"2", 2.0},
        {"0", std::nullopt},   {"-1.5", std::nullopt},
        {"inf", std::nullopt}, {"nan", std::nullopt},
        {"1,5", std::nullopt},
    };
    for (const auto& [word, number] : numbers) EXPECT_EQ(ParsePositiveNumber(word), number) << word;
}

TEST(LengthLimitsTest, ALimitTakesItsPatternsPlaceAndNoFigureRemovesIt) {
    std::vector<LengthLimit> limits = {{"MENU_*", 32, {}, {}, "", 0}, {"HUD_*", {}, 2, {}, "", 0}};
    SetLimit(limits, {"MENU_*", 20, 1, {}, "", 0});
    SetLimit(limits, {"TIP_*", 80, {}, {}, "", 0});
    EXPECT_EQ(limits, (std::vector<LengthLimit>{
                          {"MENU_*", 20, 1, {}, "", 0}, {"HUD_*", {}, 2, {}, "", 0}, {"TIP_*", 80, {}, {}, "", 0}}));
    SetLimit(limits, {"HUD_*", {}, {}, {}, "", 0});
    SetLimit(limits, {"NONE_*", {}, {}, {}, "", 0});
    EXPECT_EQ(limits, (std::vector<LengthLimit>{{"MENU_*", 20, 1, {}, "", 0}, {"TIP_*", 80, {}, {}, "", 0}}));
    EXPECT_EQ(InvalidLimitReason({"", 4, {}, {}, "", 0}), "a limit needs an ID pattern");
    EXPECT_EQ(InvalidLimitReason({"A", {}, {}, 200, "Sans", 0}), "a limit in pixels needs a font and a size");
    EXPECT_EQ(InvalidLimitReason({"A", {}, {}, 200, "Sans", 9.5}), "");
}

}  // namespace
}  // namespace murvo::project
