// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "MatchText.h"

namespace murvo::memory {
namespace {

using Kind = DiffPiece::Kind;

TEST(MatchTextTest, KeysAreWordBeginningsInLowerCaseWithNumbersAsOneAndTagsLeftOut) {
    // Keys come sorted and without repeats: 300 and 25 share the one "#", and "Crowns" is cut to
    // "crown".
    EXPECT_EQ(IndexKeys("The <TextColor1>Ember Crowns<TextColor9> cost 300, not 25."),
              (std::vector<std::string>{"#", "cost", "crown", "ember", "not", "the"}));
    // Both words begin alike and give one key. It is five bytes long, as "crown" is, because ü
    // takes two in UTF-8.
    EXPECT_EQ(IndexKeys("Übermächtig Übermacht"), (std::vector<std::string>{"über"}));
    EXPECT_EQ(IndexKeys(""), std::vector<std::string>{});
}

TEST(MatchTextTest, NumbersAreDigitRunsWithTheirSeparatorsButNotATagsDigits) {
    // The tag is 12 bytes long, so the first number starts at offset 12. Separators count only
    // between digits: the full stop after "level10" is left out, though the digits themselves
    // count even inside a word.
    const std::vector<NumberAt> numbers = NumbersOf("<TextColor2>1,000 coins, 2.5 kg, level10.");
    ASSERT_EQ(numbers.size(), 3u);
    EXPECT_EQ(numbers[0].digits, "1,000");
    EXPECT_EQ(numbers[0].offset, 12u);
    EXPECT_EQ(numbers[1].digits, "2.5");
    EXPECT_EQ(numbers[2].digits, "10");
}

// least and most are equal where the score is exact, and span a range where it depends on the
// edits.
struct ScoreCase {
    const char* entry;
    const char* source;
    double least;
    double most;
};

TEST(MatchTextTest, ADifferingNumberCostsAPointWhereTextCostsItsEdits) {
    // Each differing number costs 0.01 whatever its length: 1000000 against 3 gives 0.99, and two
    // differing numbers give 0.98. A single missing letter costs more than that.
    const ScoreCase cases[] = {
        {"Bring 5 pelts", "Bring 5 pelts", 1.0, 1.0},       {"Bring 5 pelts", "Bring 7 pelts", 0.99, 0.99},
        {"Costs 1000000 gold", "Costs 3 gold", 0.99, 0.99}, {"Bring 5 pelts", "Bring 5 pelt", 0.9, 0.95},
        {"Costs 10 and 20", "Costs 11 and 21", 0.98, 0.98}, {"Open the door", "Close the window", 0.0, 0.6},
    };
    for (const ScoreCase& each : cases) {
        const double score = MatchScore(each.entry, each.source);
        // The small tolerance takes up floating-point rounding, as 0.98 and 0.99 have no exact
        // binary form.
        EXPECT_GE(score, each.least - 1e-9) << each.entry << " / " << each.source;
        EXPECT_LE(score, each.most + 1e-9) << each.entry << " / " << each.source;
    }
}

struct AdaptCase {
    const char* entry;
    const char* matchSource;
    const char* translation;
    const char* adapted;
};

TEST(MatchTextTest, TheMatchsNumbersBecomeTheEntrysInTheTranslation) {
    // In the second case 1 stands for 3 and 2 for 9, so "Von 2 bis 1" becomes "Von 9 bis 3". Near
    // the end, "2.000" stays because it is not written like the match's "2,000".
    const AdaptCase cases[] = {
        {"Costs 250 gold.", "Costs 300 gold.", "Kostet 300 Gold.", "Kostet 250 Gold."},
        // Numbers that move in the translation follow their values, not their places.
        {"From 3 to 9", "From 1 to 2", "Von 2 bis 1 rückwärts", "Von 9 bis 3 rückwärts"},
        // A tag's digit is not a number.
        {"<TextColor2>4 keys", "<TextColor1>5 keys", "<TextColor1>5 Schlüssel", "<TextColor1>4 Schlüssel"},
        // As many numbers are needed to know which is which.
        {"Costs 250 or 3 gold.", "Costs 300 gold.", "Kostet 300 Gold.", "Kostet 300 Gold."},
        // One number of the match standing for two of the entry's is left alone.
        {"5 of 6", "5 of 5", "5 von 5", "5 von 5"},
        {"1,500 coins", "2,000 coins", "2.000 Münzen", "2.000 Münzen"},
        {"1,500 coins", "2,000 coins", "2,000 Münzen", "1,500 Münzen"},
    };
    for (const AdaptCase& each : cases)
        EXPECT_EQ(AdaptNumbers(each.entry, each.matchSource, each.translation), each.adapted) << each.entry;
}

TEST(MatchTextTest, TheDiffMarksTheMatchsOwnWordsAndTheEntrysMissingOnes) {
    // The entry is the first argument, the match's source the second. Where words were exchanged,
    // the match's piece comes before the entry's, and the spaces around them belong to the
    // unchanged pieces.
    EXPECT_EQ(DiffAgainst("Bring 7 pelts and a torch", "Bring 5 pelts & a torch"),
              (std::vector<DiffPiece>{{Kind::kSame, "Bring "},
                                      {Kind::kOnlyInMatch, "5"},
                                      {Kind::kOnlyInEntry, "7"},
                                      {Kind::kSame, " pelts "},
                                      {Kind::kOnlyInMatch, "&"},
                                      {Kind::kOnlyInEntry, "and"},
                                      {Kind::kSame, " a torch"}}));
    EXPECT_EQ(DiffAgainst("same", "same"), (std::vector<DiffPiece>{{Kind::kSame, "same"}}));
    // Neighbouring words of the same kind are joined in one piece, and the empty side adds no
    // piece of its own.
    EXPECT_EQ(DiffAgainst("", "new words"), (std::vector<DiffPiece>{{Kind::kOnlyInMatch, "new words"}}));
}

}  // namespace
}  // namespace murvo::memory
