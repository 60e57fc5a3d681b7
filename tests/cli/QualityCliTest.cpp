// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "ToolRuns.h"

namespace murvo {
namespace {

// The tests write small tables of IDs, sources and translations, run murvo's checks on them and
// compare the findings with those of independent tools, pofilter and hunspell. Both sides are
// reduced to sets of IDs or words, so order and wording do not matter, only what was found.
// Further tests cover pseudo-translations, the checks a project remembers, and names of checks or
// dictionaries that do not exist. The comparisons are skipped where the other tool is not
// installed.
struct Pair {
    std::string id;
    std::string source;
    std::string translation;
};

// Entries doctored for one check each, in ASCII so that both tools read the same bytes.
const std::vector<Pair> kDoctored = {
    {"lead", " Hello there", "Hallo dort"},
    {"trail", "Hello there ", "Hallo dort"},
    {"double", "Hello there", "Hallo  dort"},
    {"punctuation", "Hello there.", "Hallo dort!"},
    {"nopunctuation", "Hello there", "Hallo dort."},
    {"number", "You have 3 swords", "Du hast 4 Schwerter"},
    {"reordered", "From 3 to 5", "Von 5 bis 3"},
    {"url", "See http://example.org/a now", "Siehe http://example.org/b jetzt"},
    {"mail", "Write to a@example.org now", "Schreib an b@example.org jetzt"},
    {"bracket", "A (big) sword", "Ein (grosses Schwert"},
    {"newbracket", "A big sword", "Ein (grosses) Schwert"},
    {"quote", "He said \"go\" now", "Er sagte \"geh jetzt"},
    {"repeat", "The sword", "Das das Schwert"},
    {"same", "Open the door", "Open the door"},
    {"fine", "Open the door.", "Mach die Tuer auf."},
};

// Our check's name beside the test of translate-toolkit's pofilter that looks for the same.
const std::map<std::string, std::string> kPofilterTests = {
    {"leading-space", "startwhitespace"},
    {"trailing-space", "endwhitespace"},
    {"double-space", "doublespacing"},
    {"end-punctuation", "endpunc"},
    {"numbers", "numbers"},
    {"urls", "urls"},
    {"emails", "emails"},
    {"brackets", "brackets"},
    {"quotes", "doublequoting"},
    {"repeated-word", "doublewords"},
    {"unchanged", "unchanged"},
};

// Makes a PO string of the text: He said "go" gets a backslash before each inner quote and a pair
// of quotes around it. Nothing else is escaped, so the text must hold no backslash and no line
// break, as is the case in kDoctored.
std::string PoQuoted(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
    return quoted + "\"";
}

class QualityCliTest : public testing::Test {
protected:
    test::ToolRun Run(const std::string& command) {
        return test::RunTool("cd " + test::ShellQuoted(folder.Path().string()) + " && " + command, output.Path());
    }
    // Writes two tables over the same IDs: first a line for each ID, then a line for each text in
    // the same order, so 15 pairs give 30 lines. Lines end in CR LF; a bare line feed within a
    // text, as in the pseudo-translation test, is not the end of an entry.
    void WriteTables(const std::vector<Pair>& pairs) {
        std::string ids;
        std::string sources;
        std::string translations;
        for (const Pair& pair : pairs) {
            ids += pair.id + "\r\n";
            sources += pair.source + "\r\n";
            translations += pair.translation + "\r\n";
        }
        test::WriteBytes(folder / "en.txt", ids + sources);
        test::WriteBytes(folder / "de.txt", ids + translations);
    }
    // The IDs our check finds with each usual check, from its JSON.
    std::map<std::string, std::set<std::string>> OursByCheck() {
        const test::ToolRun checked = Run(test::ShellQuoted(MURVO_EXE) + " check --checks all --json en.txt de.txt");
        std::map<std::string, std::set<std::string>> found;
        // Captures the ID and the check's name, which stands at the start of the problem up to the
        // colon. A problem that does not begin with such a name is passed over.
        const std::regex problem(R"re(\{"id": "([^"]*)", "problem": "([a-z-]+): )re");
        // The default-constructed iterator marks the end of the matches. An ID reported twice by
        // one check is kept once, as pofilter's side is a set as well.
        for (std::sregex_iterator each(checked.output.begin(), checked.output.end(), problem), end; each != end; ++each)
            found[(*each)[2]].insert((*each)[1]);
        return found;
    }
    // Runs a single pofilter test over de.po, which the caller must have written. Its output is
    // again PO with the entries that failed, so their msgctxt lines give the IDs; the header has
    // none and drops out.
    std::set<std::string> PofilterFinds(const std::string& testName) {
        const test::ToolRun filtered = Run("pofilter --nofuzzy -t " + testName + " de.po");
        std::set<std::string> ids;
        const std::regex context(R"re(msgctxt "([^"]*)")re");
        for (std::sregex_iterator each(filtered.output.begin(), filtered.output.end(), context), end; each != end;
             ++each)
            ids.insert((*each)[1]);
        return ids;
    }

    test::TempFolder folder;
    test::TempFolder output;
};

TEST_F(QualityCliTest, FindsTheEntriesPofilterFindsForEveryTestBothHave) {
    // The shell's own lookup answers whether the tool is there, and the test counts as skipped
    // rather than failed without it.
    if (Run("command -v pofilter").exitCode != 0) GTEST_SKIP() << "translate-toolkit is not installed";
    WriteTables(kDoctored);
    // The entry with the empty msgid is the PO header, which tells pofilter the character set.
    std::string po = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
    // The same pairs go into the PO file as into the two tables, with the ID as context, so the
    // findings of both tools can be compared by ID.
    for (const Pair& pair : kDoctored)
        po += "\nmsgctxt " + PoQuoted(pair.id) + "\nmsgid " + PoQuoted(pair.source) + "\nmsgstr " +
              PoQuoted(pair.translation) + "\n";
    test::WriteBytes(folder / "de.po", po);
    const std::map<std::string, std::set<std::string>> ours = OursByCheck();
    for (const auto& [check, pofilterTest] : kPofilterTests) {
        SCOPED_TRACE(check + " / " + pofilterTest);
        const auto found = ours.find(check);
        // A check that found nothing has no place in the map; it is treated as an empty set.
        const std::set<std::string> ourIds = found == ours.end() ? std::set<std::string>() : found->second;
        // Without this, two tools that both find nothing would agree and prove nothing: each check
        // in the list must have at least one doctored entry that sets it off.
        EXPECT_FALSE(ourIds.empty());
        EXPECT_EQ(ourIds, PofilterFinds(pofilterTest));
    }
}

TEST_F(QualityCliTest, FindsTheMisspeltWordsHunspellFinds) {
    if (Run("command -v hunspell").exitCode != 0) GTEST_SKIP() << "hunspell is not installed";
    const std::vector<Pair> pairs = {
        {"A", "The sword is fine", "Das Schwerd ist gut"},
        {"B", "Go now", "Geh jetz weiter"},
        {"C", "A castle", "Ein Jahrhundert-Fest im Schlos"},
        {"D", "Red", "Rot und Gruen"},
    };
    WriteTables(pairs);
    std::string words;
    // Hunspell gets the translations alone, as the English sources would be full of unknown words
    // to a German dictionary.
    for (const Pair& pair : pairs) words += pair.translation + "\n";
    test::WriteBytes(folder / "words.txt", words);
    const test::ToolRun hunspell = Run("hunspell -d de_DE -l words.txt");
    const test::ToolRun checked = Run(test::ShellQuoted(MURVO_EXE) + " check --spelling de_DE en.txt de.txt");
    std::set<std::string> theirs;
    // Splits the list at its line breaks. Blank lines are skipped, and a last line without a line
    // break still counts, since its end is then set to the end of the output.
    for (std::size_t at = 0, end = 0; at < hunspell.output.size(); at = end + 1) {
        end = hunspell.output.find('\n', at);
        if (end == std::string::npos) end = hunspell.output.size();
        if (end > at) theirs.insert(hunspell.output.substr(at, end - at));
    }
    std::set<std::string> ours;
    // Matches both "1 word: " and "2 words: " and takes the rest of the line, as the dot does not
    // run past a line break.
    const std::regex line(R"re(: spelling: \d+ words?: (.*))re");
    for (std::sregex_iterator each(checked.output.begin(), checked.output.end(), line), end; each != end; ++each) {
        const std::string list = (*each)[1];
        // Steps over the comma and the space: in "ab, cd" the first word ends at 2, the next
        // begins at 4 and reaches to the end of the list.
        for (std::size_t at = 0, comma = 0; at < list.size(); at = comma + 2) {
            comma = list.find(", ", at);
            if (comma == std::string::npos) comma = list.size();
            ours.insert(list.substr(at, comma - at));
        }
    }
    EXPECT_EQ(ours, theirs) << checked.output;
    // Fixes the number as well, so that two empty lists, say from a missing dictionary, cannot
    // pass as agreement.
    EXPECT_EQ(ours.size(), 4u);
}

TEST_F(QualityCliTest, APseudoTranslationChecksCleanAgainstItsSource) {
    // The texts contain ~1, ~2, ^ and a line break, which the pseudo-translation must carry
    // through its accents and added length without the check objecting. The translations are empty
    // because de.txt is not used here.
    const std::vector<Pair> pairs = {{"MENU_START", "~1Start~2 a new game", ""},
                                     {"MENU_QUIT", "Quit?^Unsaved progress\nis lost.", ""}};
    WriteTables(pairs);
    const std::string murvo = test::ShellQuoted(MURVO_EXE);
    ASSERT_EQ(Run(murvo + " pseudo --accents --expand 1.5 en.txt MurvoPseudo.bin").exitCode, 0);
    const test::ToolRun checked = Run(murvo + " check en.txt MurvoPseudo.bin");
    EXPECT_EQ(checked.exitCode, 0) << checked.output;
    EXPECT_NE(checked.output.find("0 errors, 0 warnings"), std::string::npos) << checked.output;
    const test::ToolRun stats = Run(murvo + " stats en.txt MurvoPseudo.bin");
    EXPECT_NE(stats.output.find("2 of 2 translated"), std::string::npos) << stats.output;
    // A factor below 1 would shorten the texts. It is refused before anything is written, which
    // the missing x.txt confirms.
    const test::ToolRun tooSmall = Run(murvo + " pseudo --expand 0.5 en.txt x.txt");
    EXPECT_EQ(tooSmall.exitCode, 1);
    EXPECT_NE(tooSmall.output.find("--expand takes a number from 1 to 100"), std::string::npos) << tooSmall.output;
    EXPECT_FALSE(test::fs::exists(folder / "x.txt"));
}

TEST_F(QualityCliTest, AProjectKeepsItsChecksSpellingAndOwnWords) {
    // One entry for each thing to be kept: A ends in a different mark, B contains a name for the
    // project's own word list, and C has a misspelt word.
    WriteTables({{"A", "Go now.", "Geh jetzt!"}, {"B", "The castle", "Die Burg Hollowmere"}, {"C", "Red", "Rto"}});
    const std::string murvo = test::ShellQuoted(MURVO_EXE);
    ASSERT_EQ(Run(murvo + " project new p.murvoproject --source en.txt --translation de.txt").exitCode, 0);
    test::WriteBytes(folder / "words.txt", "Hollowmere\n");
    const test::ToolRun set =
        Run(murvo + " project checks p.murvoproject --checks end-punctuation --spelling de_DE --words words.txt");
    ASSERT_EQ(set.exitCode, 0) << set.output;
    const test::ToolRun checked = Run(murvo + " check --project p.murvoproject");
    EXPECT_NE(checked.output.find("A: end-punctuation: end punctuation differs"), std::string::npos) << checked.output;
    EXPECT_NE(checked.output.find("C: spelling: 1 word: Rto"), std::string::npos) << checked.output;
    // The name appears in B's translation alone, so its absence from the output means that the
    // word list was read with the project.
    EXPECT_EQ(checked.output.find("Hollowmere"), std::string::npos) << checked.output;
    const test::ToolRun stats = Run(murvo + " stats --project p.murvoproject");
    // The totals keep the two kinds apart: A counts as a usual check and C as spelling.
    EXPECT_NE(stats.output.find("usual checks: 1\n"), std::string::npos) << stats.output;
    EXPECT_NE(stats.output.find("spelling: 1\n"), std::string::npos) << stats.output;
    // The command line's choice holds over the project's.
    const test::ToolRun numbers = Run(murvo + " check --checks numbers --project p.murvoproject");
    // The project asks for end-punctuation, but --checks numbers takes its place for this run
    // instead of being added to it.
    EXPECT_EQ(numbers.output.find("end-punctuation"), std::string::npos) << numbers.output;
    // The word none clears both settings, after which the same project gives no warnings.
    ASSERT_EQ(Run(murvo + " project checks p.murvoproject --checks none --spelling none").exitCode, 0);
    EXPECT_EQ(Run(murvo + " check --project p.murvoproject").output.find("Warnings:"), std::string::npos);
    // A misspelt name is refused when it is to be stored, and not first when the check is run.
    EXPECT_EQ(Run(murvo + " project checks p.murvoproject --checks numbrs").exitCode, 1);
}

TEST_F(QualityCliTest, AnUnknownCheckOrDictionaryIsToldAndNothingChecked) {
    WriteTables({{"A", "Hi", "Hallo"}});
    const std::string murvo = test::ShellQuoted(MURVO_EXE);
    const test::ToolRun unknown = Run(murvo + " check --checks numbrs en.txt de.txt");
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.output.find("unknown check \"numbrs\""), std::string::npos) << unknown.output;
    // A missing dictionary gives 2, unlike the unknown check's 1. The message offers a package
    // name made from the language code, with xx_YY turned into xx-yy.
    const test::ToolRun noDictionary = Run(murvo + " check --spelling xx_YY en.txt de.txt");
    EXPECT_EQ(noDictionary.exitCode, 2);
    EXPECT_NE(noDictionary.output.find("hunspell-xx-yy"), std::string::npos) << noDictionary.output;
}

}  // namespace
}  // namespace murvo
