// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "FileTestSupport.h"
#include "MemoryChecks.h"

namespace murvo::memory {
namespace {

// Tests the warnings on inconsistent translations and on glossary terms left out, and the making
// of memory segments from a pair of tables. Each case builds a source and a translation table
// whose rows belong together by id, runs one check into a CheckResult and compares its texts
// through Problems, which also demands that every problem is a warning.
std::vector<std::string> Problems(const exchange::CheckResult& result) {
    std::vector<std::string> texts;
    for (const exchange::CheckProblem& problem : result.problems) {
        EXPECT_EQ(problem.severity, exchange::Severity::kWarning);
        texts.push_back(problem.id + ": " + problem.text);
    }
    return texts;
}

TEST(MemoryChecksTest, TellsASourceTranslatedTwoWaysAndATranslationOfTwoSources) {
    const StringTable source = test::TableOf(
        {{"A", "Sword"}, {"B", "Sword"}, {"C", "Sword"}, {"D", "Blade"}, {"E", "Shield"}, {"F", "Untouched"}});
    const StringTable translation = test::TableOf(
        {{"A", "Schwert"}, {"B", "Klinge"}, {"C", "Schwert"}, {"D", "Klinge"}, {"E", "Schild"}, {"F", "Untouched"}});
    exchange::CheckResult result;
    AddConsistencyProblems(source, translation, exchange::CodePage(), result);
    // Problems follow the entries, with the one about the source before the one about the
    // translation. A names only B, because C has the same "Schwert"; B differs from both and names
    // A and C.
    EXPECT_EQ(Problems(result), (std::vector<std::string>{
                                    "A: consistency: the same source is translated otherwise in B",
                                    "B: consistency: the same source is translated otherwise in A, C",
                                    "B: consistency: the same translation stands for another source in D",
                                    "C: consistency: the same source is translated otherwise in B",
                                    "D: consistency: the same translation stands for another source in B",
                                }));
    EXPECT_EQ(result.warnings, 5u);
}

TEST(MemoryChecksTest, NamesAFewOfManyOthers) {
    test::Entries sources;
    test::Entries translations;
    for (int i = 0; i < 20; ++i) {
        sources.push_back({"ID" + std::to_string(i), "Yes"});
        // ID0 alone says "Jawohl", so it differs from 19 entries while each of those differs only
        // from ID0.
        translations.push_back({"ID" + std::to_string(i), i == 0 ? "Jawohl" : "Ja"});
    }
    exchange::CheckResult result;
    AddConsistencyProblems(test::TableOf(sources), test::TableOf(translations), exchange::CodePage(), result);
    ASSERT_EQ(result.problems.size(), 20u);
    // Of the 19 others five are named and the remaining 14 counted.
    EXPECT_EQ(result.problems[0].text,
              "consistency: the same source is translated otherwise in ID1, ID2, ID3, ID4, ID5 and 14 more");
    EXPECT_EQ(result.problems[1].text, "consistency: the same source is translated otherwise in ID0");
}

TEST(MemoryChecksTest, TellsAGlossaryTermLeftOutInTheTablesCodePage) {
    Glossary glossary;
    // The glossary is UTF-8 while the tables below hold Ö as the single byte \xD6, so the check
    // has to convert before it compares.
    glossary.terms = {{"Ember Crown", "Glutkrone", "", false, false}, {"Öl", "Öl", "", false, true}};
    const StringTable source =
        test::TableOf({{"A", "The ~1Ember Crown~9"}, {"B", "\xD6l lamp"}, {"C", "Ember Crown"}, {"D", "Ember Crown"}});
    // Only A is reported. B has its term, C equals its source and so counts as untranslated, and D
    // has the term between colour codes.
    const StringTable translation =
        test::TableOf({{"A", "Die ~1Feuerkrone~9"}, {"B", "\xD6llampe"}, {"C", "Ember Crown"}, {"D", "~1Glutkrone~9"}});
    exchange::CheckResult result;
    AddGlossaryProblems(glossary, source, translation, exchange::CodePage(), result);
    EXPECT_EQ(Problems(result), (std::vector<std::string>{"A: glossary: Ember Crown \xE2\x86\x92 Glutkrone"}));
}

TEST(MemoryChecksTest, TheTranslatedEntriesBecomeSegmentsInTagForm) {
    // Only A and C become segments: B is the same on both sides, D has no translation and E no
    // source. A hex escape takes in every hex digit after it, so \xC4 must not be followed by a
    // letter from a to f.
    const StringTable source = test::TableOf({{"A", "~1Start~2"}, {"B", "Same"}, {"C", "\xC4pfel"}, {"D", "Gone"}});
    const StringTable translation = test::TableOf({{"A", "~1Los~2"}, {"B", "Same"}, {"C", "\xC4pfel!"}, {"E", "New"}});
    const std::vector<Segment> segments =
        TranslatedSegments(source, translation, exchange::CodePage(), {"Brannox", "en", "de"});
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0],
              (Segment{"<TextColor1>Start<TextColor2>", "<TextColor1>Los<TextColor2>", "en", "de", "Brannox", "A", 0}));
    // The table's byte \xC4 arrives as the two UTF-8 bytes of Ä.
    EXPECT_EQ(segments[1].translation, "\xC3\x84pfel!");
}

}  // namespace
}  // namespace murvo::memory
