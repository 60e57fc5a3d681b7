// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CodePage.h"
#include "ExchangeTestSupport.h"
#include "Pseudo.h"
#include "QualityChecks.h"
#include "ReferenceTable.h"
#include "Spelling.h"
#include "TableCheck.h"

namespace murvo::exchange {
namespace {

// Opens a code page that the tests rely on. The check is an EXPECT because a function that returns
// a value cannot use ASSERT.
CodePage Named(const char* name) {
    CodePage codePage;
    EXPECT_TRUE(CodePage::Open(name, codePage).ok());
    return codePage;
}

// The findings of every check as "name: text" lines.
std::vector<std::string> Found(const QualityChecker& checker, const std::string& source,
                               const std::string& translation) {
    std::vector<QualityFinding> findings;
    checker.Check(source, translation, findings);
    std::vector<std::string> lines;
    for (const QualityFinding& finding : findings)
        lines.push_back(std::string(QualityCheckName(finding.check)) + ": " + finding.text);
    return lines;
}

TEST(QualityChecksTest, EachCheckFindsItsProblemAndLetsCodesBe) {
    // The source and translation are bytes in windows-1252, while the expected findings are UTF-8:
    // the ellipsis is \x85 in the translation and three bytes in the message.
    struct Case {
        const char* source;
        const char* translation;
        std::vector<std::string> expected;
    };
    // Some rows show what must not be found. Codes are passed over, so "Done.~1^" and "Fertig.^~1"
    // both end in a full stop. Numbers may change places, as 3 and 5 do. The full stop after a web
    // address is not part of it. "Das das" counts as a repeat in spite of the capital, but "Das
    // Schwert, das" does not, as the two words do not meet.
    const Case cases[] = {
        {"Open the door.",
         "\xD6"
         "ffne die T\xFCr.",
         {}},
        {" Hello", "Hallo", {"leading-space: spaces at the start differ: 1 in the source, 0 in the translation"}},
        {"Hello ", "Hallo", {"trailing-space: spaces at the end differ: 1 in the source, 0 in the translation"}},
        {"Hello there", "Hallo  dort", {"double-space: double space in the translation"}},
        {"Hello  there", "Hallo  dort", {}},
        {"Hello.",
         "Hallo!",
         {"end-punctuation: end punctuation differs: \".\" in the source, \"!\" in the translation"}},
        {"Wait...",
         "Warte\x85",
         {"end-punctuation: end punctuation differs: \".\" in the source, \"\xE2\x80\xA6\" in the translation"}},
        {"Done.~1^", "Fertig.^~1", {}},
        {"3 of 5 swords", "5 von 3 Schwertern", {}},
        {"You have 3 swords",
         "Du hast 4 Schwerter",
         {"numbers: numbers differ: \"3\" in the source, \"4\" in the translation"}},
        {"~1Red ~2", "~2Rot ~1", {}},
        {"Costs 1,000.50", "Kostet 1,000.50", {}},
        {"See http://example.org/a.",
         "Siehe http://example.org/b.",
         {"urls: web addresses differ: \"http://example.org/a\" in the source, \"http://example.org/b\" in the "
          "translation"}},
        {"Mail a@example.org now",
         "Schreib an b@example.org",
         {"emails: e-mail addresses differ: \"a@example.org\" in the source, \"b@example.org\" in the translation"}},
        {"A (big) sword",
         "Ein (gro\xDF"
         "es Schwert",
         {"brackets: brackets differ from the source's"}},
        {"A (big) sword",
         "Ein )gro\xDF"
         "es( Schwert",
         {"brackets: brackets do not close in the translation"}},
        {"He said \"go\"", "Er sagte \"geh", {"quotes: double quotes differ from the source's"}},
        {"He said \"go\"", "Er sagte \x84geh\x93", {}},
        {"The sword", "Das das Schwert", {"repeated-word: word repeated: \"Das das\""}},
        {"The sword", "Das Schwert, das", {}},
        {"Open the door", "Open the door", {"unchanged: translation equal to its source"}},
        {"Hollowmere", "Hollowmere", {}},
        {"Hollowmere Keep", "Hollowmere Keep", {}},
        {"42", "42", {}},
        {"Hello", "", {}},
    };
    const CodePage codePage = Named("windows-1252");
    QualityCheckSet all;
    all.set();
    // The listed names may stay as they are in a translation, so "Hollowmere Keep" is not reported
    // as unchanged, whereas "Open the door" is.
    const QualityChecker checker(codePage, all, {"Hollowmere", "Keep"});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " / " + c.translation);
        // All checks are on and the whole list is compared, so each row also shows that the other
        // checks stay silent. An empty translation gives no findings at all.
        EXPECT_EQ(Found(checker, c.source, c.translation), c.expected);
    }
}

TEST(QualityChecksTest, ScriptsOwnPunctuationCountsAsItsLatinForm) {
    QualityCheckSet punctuation;
    // With this one check chosen, whatever is found below is about the end punctuation.
    punctuation.set(static_cast<std::size_t>(QualityCheck::kEndPunctuation));
    const CodePage arabic = Named("windows-1256");
    const QualityChecker checker(arabic, punctuation);
    // The Arabic question mark counts as the Latin one, so the two ends agree.
    EXPECT_EQ(Found(checker, "Ready?", "\xC7\xE1\xC2\xE4\xBF"), std::vector<std::string>{});  // ends in U+061F
    // The same translation against a full stop does give a finding, which shows that the silence
    // above is a match and not a check passed over.
    EXPECT_EQ(Found(checker, "Ready.", "\xC7\xE1\xC2\xE4\xBF").size(), 1u);
}

TEST(QualityChecksTest, AListOfChecksChoosesThemAndNamesAnUnknownOne) {
    QualityCheckSet checks;
    std::string problem;
    ASSERT_TRUE(ParseQualityChecks("numbers,unchanged", checks, problem));
    // Each parse replaces the set: two checks here, and after "all" every one there is.
    EXPECT_EQ(checks.count(), 2u);
    EXPECT_TRUE(checks.test(static_cast<std::size_t>(QualityCheck::kNumbers)));
    ASSERT_TRUE(ParseQualityChecks("all", checks, problem));
    EXPECT_EQ(checks.count(), kQualityCheckCount);
    // One unknown name fails the whole list, even beside a good one. The message then quotes it
    // and names the checks that exist.
    EXPECT_FALSE(ParseQualityChecks("numbers,numbrs", checks, problem));
    EXPECT_NE(problem.find("unknown check \"numbrs\""), std::string::npos) << problem;
    EXPECT_NE(problem.find("end-punctuation"), std::string::npos) << problem;
}

TEST(QualityChecksTest, TheTableCheckLeadsEachFindingWithItsName) {
    const CodePage codePage = Named("windows-1252");
    QualityCheckSet all;
    all.set();
    const QualityChecker checker(codePage, all);
    CheckOptions options;
    // The options hold only the checker's address, so the checker must live as long as they are
    // used.
    options.quality = &checker;
    const CheckResult result = CheckTranslation(test::TableOf({{"A", "Go."}, {"B", "~1Red"}}),
                                                test::TableOf({{"A", "Geh!"}, {"B", "Rot"}}), options);
    // Row A differs in its end punctuation, and row B has lost its "~1". The second is found by
    // the table check itself and so has the kind kColourCodes, not kQuality.
    ASSERT_EQ(result.problems.size(), 2u);
    EXPECT_EQ(result.problems[0].text,
              "end-punctuation: end punctuation differs: \".\" in the source, \"!\" in the translation");
    EXPECT_EQ(result.problems[0].kind, ProblemKind::kQuality);
    EXPECT_EQ(result.problems[1].kind, ProblemKind::kColourCodes);
}

TEST(QualityChecksTest, AReferenceMarksWhatTheChosenChecksFind) {
    const CodePage codePage = Named("windows-1252");
    QualityCheckSet punctuation;
    punctuation.set(static_cast<std::size_t>(QualityCheck::kEndPunctuation));
    // Declared before the reference table and so destroyed after it, since the options given to
    // that table point to this checker.
    const QualityChecker checker(codePage, punctuation);
    const StringTable table = test::TableOf({{"A", "Geh!"}, {"B", "Rot"}});
    ReferenceTable reference(test::TableOf({{"A", "Go."}, {"B", "Red"}}), "en.txt");
    reference.PairWith(table);
    // Without a quality checker in the options, different end punctuation is no problem.
    EXPECT_EQ(reference.ProblemRowCount(), 0u);
    CheckOptions options;
    options.quality = &checker;
    reference.SetCheckOptions(options);
    // The table is paired again after each change of options, and the count is read only then.
    reference.PairWith(table);
    EXPECT_EQ(reference.ProblemRowCount(), 1u);
    EXPECT_TRUE(reference.HasProblems(0));
    EXPECT_EQ(reference.ProblemsOf(table, 0),
              std::vector<std::string>{
                  "end-punctuation: end punctuation differs: \".\" in the source, \"!\" in the translation"});
    // Default options hold no checker, so the mark set before must be gone after the next pairing.
    reference.SetCheckOptions({});
    reference.PairWith(table);
    EXPECT_EQ(reference.ProblemRowCount(), 0u);
}

// Opens the installed German dictionary for texts in windows-1252. The tests check the pointer
// before they use it, as the failed EXPECT here does not stop them.
std::unique_ptr<SpellChecker> German() {
    std::unique_ptr<SpellChecker> checker;
    const Status opened = SpellChecker::Open("de-DE", Named("windows-1252"), checker);
    EXPECT_TRUE(opened.ok()) << opened.message;
    return checker;
}

std::vector<std::string> Misspelt(const SpellChecker& checker, std::string_view text) {
    std::vector<std::string> words;
    // Each span is a start and a length in the given text; the words are copied out so that they
    // do not depend on it.
    for (const WordSpan& word : checker.Misspelt(text)) words.emplace_back(text.substr(word.begin, word.size));
    return words;
}

TEST(SpellingTest, FindsMisspeltWordsButNeverCodesOrTags) {
    const std::unique_ptr<SpellChecker> checker = German();
    ASSERT_TRUE(checker);
    struct Case {
        std::string text;
        std::vector<std::string> wrong;
    };
    // The caret parts words, so "jetz^weiter" gives "jetz" alone as wrong. Whatever stands in
    // angle brackets is skipped, even the mistyped "<textcolr>", and so is a word with a digit in
    // it, such as "3Schwerd".
    const Case cases[] = {
        {"Das Schwert ist sch\xF6n.", {}}, {"Das Schwerd ist schn.", {"Schwerd", "schn"}},
        {"~1Geh~2 jetz^weiter", {"jetz"}}, {"<TextColor1>Schwert <textcolr>", {}},
        {"3Schwerd Schwerd3 x2y", {}},     {"Geht's heute?", {}},
        {"Ein Jahrhundert-Fest", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Misspelt(*checker, c.text), c.wrong);
    }
}

TEST(SpellingTest, SuggestsLearnsATableAndTakesTheProjectsWords) {
    std::unique_ptr<SpellChecker> checker = German();
    ASSERT_TRUE(checker);
    const std::vector<std::string> suggestions = checker->Suggest("Schwerd");
    EXPECT_NE(std::find(suggestions.begin(), suggestions.end(), "Schwert"), suggestions.end());
    const StringTable table = test::TableOf({{"A", "Hollowmere ist sch\xF6n"}, {"B", "Glutkrone"}});
    checker->Learn(table, StringTable::kValueColumn);
    // Learning a table does not make its words correct: a name that the dictionary lacks stays
    // wrong until it is added.
    EXPECT_FALSE(checker->IsCorrect("Hollowmere"));
    EXPECT_TRUE(checker->IsCorrect("sch\xF6n"));
    checker->AddWord("Hollowmere");
    // The word was judged wrong just above, so an answer kept from then must not outlive AddWord.
    // Glutkrone, which was not added, is still reported.
    EXPECT_TRUE(checker->IsCorrect("Hollowmere"));
    EXPECT_EQ(Misspelt(*checker, "Hollowmere Glutkrone"), std::vector<std::string>{"Glutkrone"});
}

TEST(SpellingTest, AMissingDictionaryNamesThePackageToInstall) {
    std::unique_ptr<SpellChecker> checker;
    const Status opened = SpellChecker::Open("xx_YY", Named("windows-1252"), checker);
    EXPECT_FALSE(opened.ok());
    // The package name is the language in small letters with a hyphen, so "xx_YY" gives "xx-yy".
    EXPECT_NE(opened.message.find("install the package hunspell-xx-yy"), std::string::npos) << opened.message;
}

TEST(PseudoTest, WrapsPadsAndAccentsLettersButKeepsCodesAndTags) {
    const CodePage western = Named("windows-1252");
    struct Case {
        const char* value;
        PseudoOptions options;
        const char* expected;
    };
    // The first option is the length to reach as a factor of the original, the second turns the
    // accents on. "Hello" has 5 letters, and 5 x 1.3 = 6.5 is rounded up to 7, so two dots are
    // added; the brackets are not counted. Letters such as G, w and b stay plain, and an empty
    // value gets no brackets.
    const Case cases[] = {
        {"Hello", {1.0, false}, "[Hello]"},
        {"Hello", {1.3, false}, "[Hello\xB7\xB7]"},
        {"Go ~1now^\nOK", {1.0, true}, "[G\xF3 ~1\xF1\xF3w^\n\xD3K]"},
        {"<TextColor1>abc",
         {1.0, true},
         "[<TextColor1>\xE1"
         "b\xE7]"},
        {"", {1.3, true}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(PseudoTranslator(western, c.options).Translate(c.value), c.expected);
    }
    // A code page without the accented letters keeps the plain ones; padding falls back too.
    EXPECT_EQ(PseudoTranslator(Named("windows-1251"), {1.5, true}).Translate("ab"), "[ab\xB7]");
}

TEST(PseudoTest, APseudoTranslationHasNoCodeProblemAgainstItsSource) {
    const StringTable source = test::TableOf({{"A", "~1Start~2 a new game"}, {"B", "Quit?^Lost.\nSure?"}, {"C", ""}});
    // Starts as the same texts as the source, because TranslateValues changes the table in place.
    StringTable pseudo = test::TableOf({{"A", "~1Start~2 a new game"}, {"B", "Quit?^Lost.\nSure?"}, {"C", ""}});
    PseudoTranslator(Named("windows-1252"), {1.3, true}).TranslateValues(pseudo);
    const CheckResult result = CheckTranslation(source, pseudo, {});
    // The accents, padding and brackets must leave each colour code, caret and line feed as the
    // table check expects it.
    EXPECT_EQ(result.errors + result.warnings, 0u);
    // C is empty on both sides and is not counted as translated.
    EXPECT_EQ(result.translated, 2u);
}

}  // namespace
}  // namespace murvo::exchange
