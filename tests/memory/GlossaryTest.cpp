// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "FileTestSupport.h"
#include "Glossary.h"
#include "ToolRuns.h"

namespace murvo::memory {

// Tests how glossary terms are found in a source, missed in a translation, merged, and carried
// through TBX and CSV files. Most cases start from the small glossary that Game builds or from a
// file written into a temporary folder, and compare whole Term values. PrintTo lets googletest
// show such a value when a comparison fails; it stands in the namespace of Term, outside the
// unnamed one, because googletest finds it by argument-dependent lookup. Two round trips also hand
// the written file to outside programs, so those must be installed.
void PrintTo(const Term& term, std::ostream* out) {
    *out << "{" << term.term << ", " << term.translation << ", " << term.note << ", " << term.caseSensitive << ", "
         << term.doNotTranslate << "}";
}

namespace {

const std::string kData = MURVO_MEMORY_DATA;

// The order of the terms matters: the CSV test looks up Brannox as terms[2]. Ember Crown and Crown
// overlap on purpose, and Brannox is the one term with both flags set. Callers get their own copy
// and may add to it.
Glossary Game() {
    Glossary glossary;
    glossary.targetLanguage = "de";
    glossary.terms = {
        {"Ember Crown", "Glutkrone", "The queen's crown", false, false},
        {"Crown", "Krone", "", false, false},
        {"Brannox", "Brannox", "The game's name", true, true},
        {"ice", "Eis", "", false, false},
        {"Straße", "Street", "", false, false},
    };
    return glossary;
}

// Gives each hit as the text found, "=" and the glossary's spelling, so one string checks offset,
// length and term index together: "ICE=ice". The offset and length count bytes of the source,
// which matters for UTF-8 text such as "straße".
std::vector<std::string> TermsFound(const Glossary& glossary, const std::string& source) {
    std::vector<std::string> found;
    for (const TermFound& each : FindTerms(glossary, source))
        found.push_back(source.substr(each.offset, each.length) + "=" + glossary.terms[each.term].term);
    return found;
}

TEST(GlossaryTest, FindsWholeWordsInAnyCaseTheLongerOfTwoThatOverlap) {
    const Glossary glossary = Game();
    // The Crown inside "ember crown" is not reported a second time; only the later one that stands
    // alone is.
    EXPECT_EQ(TermsFound(glossary, "The ember crown and a Crown of ICE."),
              (std::vector<std::string>{"ember crown=Ember Crown", "Crown=Crown", "ICE=ice"}));
    // Not inside a longer word; a case-sensitive term only in its case.
    EXPECT_EQ(TermsFound(glossary, "Nice crowns, brannox, Brannox!"), (std::vector<std::string>{"Brannox=Brannox"}));
    // The angle brackets of a tag bound a word just as spaces do.
    EXPECT_EQ(TermsFound(glossary, "<TextColor1>Crown<TextColor9>"), (std::vector<std::string>{"Crown=Crown"}));
    // Folding goes beyond ASCII.
    EXPECT_EQ(TermsFound(glossary, "STRASSE straße"), (std::vector<std::string>{"straße=Straße"}));
}

TEST(GlossaryTest, ATermIsMissingWhenTheTranslationLacksItsTranslation) {
    const Glossary glossary = Game();
    // Turns the indexes of the missing terms into the messages a user would see; \xE2\x86\x92 is
    // the UTF-8 arrow in them.
    const auto missing = [&](const std::string& source, const std::string& translation) {
        std::vector<std::string> terms;
        for (const std::size_t term : MissingTerms(glossary, source, translation))
            terms.push_back(GlossaryProblem(glossary.terms[term]));
        return terms;
    };
    // "Feuerkrone" is no "Glutkrone", so the term is missing. Crown is not reported beside it,
    // since the longer term covers that word.
    EXPECT_EQ(missing("The Ember Crown of Brannox", "Die Feuerkrone von Brannox"),
              (std::vector<std::string>{"glossary: Ember Crown \xE2\x86\x92 Glutkrone"}));
    // Capitals in the translation do no harm, but "Branox" with one n does not count as Brannox.
    EXPECT_EQ(missing("The Ember Crown of Brannox", "Die GLUTKRONE von Branox"),
              (std::vector<std::string>{"glossary: Brannox \xE2\x86\x92 Brannox"}));
    // Two hits in the source are satisfied although the second one is only met by the inflected
    // "Kronen".
    EXPECT_TRUE(missing("A crown, a Crown", "Eine Krone, Kronen").empty());
    // A term that occurs twice in the source is reported once.
    EXPECT_EQ(missing("ice, ice", "nichts").size(), 1u);
}

TEST(GlossaryTest, ReadsWhatCsv2tbxWrote) {
    // csv2tbx.tbx is what translate-toolkit's csv2tbx wrote for a CSV file of ours.
    Glossary glossary;
    const Status read = ReadGlossary(kData + "/csv2tbx.tbx", glossary);
    ASSERT_TRUE(read.ok()) << read.message;
    EXPECT_EQ(glossary.sourceLanguage, "en");
    EXPECT_EQ(glossary.targetLanguage, "xx");
    // An assertion that stops the test, because the lines below index into the vector.
    ASSERT_EQ(glossary.terms.size(), 3u);
    EXPECT_EQ(glossary.terms[0], (Term{"Ember Crown", "Glutkrone", "", false, false}));
    EXPECT_EQ(glossary.terms[2].Wanted(), "Brannox");
}

TEST(GlossaryTest, ATbxOfManyLanguagesGivesTheOneAskedFor) {
    test::TempFolder folder;
    const std::string file = (folder / "many.tbx").string();
    test::WriteBytes(file, R"(<?xml version="1.0" encoding="UTF-8"?>
<martif type="TBX-Basic" xml:lang="en"><text><body>
  <termEntry><langSet xml:lang="en"><tig><term>Ember Crown</term></tig></langSet>
    <langSet xml:lang="fr"><tig><term>Couronne de braise</term></tig></langSet>
    <langSet xml:lang="de-DE"><tig><term>Glutkrone</term></tig></langSet></termEntry>
  <termEntry><langSet xml:lang="en"><tig><term>smith</term></tig></langSet>
    <langSet xml:lang="fr"><tig><term>forgeron</term></tig></langSet></termEntry>
</body></text></martif>
)");
    Glossary glossary;
    ASSERT_TRUE(ReadGlossary(file, glossary).ok());
    // With no target language set beforehand, the result is French, the first language in the file
    // after the source.
    EXPECT_EQ(glossary.targetLanguage, "fr");
    EXPECT_EQ(glossary.terms[0].translation, "Couronne de braise");
    Glossary german;
    // A target language set before reading is a request. "de" is met by the file's "de-DE", and
    // the field then holds the code as the file spells it.
    german.targetLanguage = "de";
    ASSERT_TRUE(ReadGlossary(file, german).ok());
    EXPECT_EQ(german.targetLanguage, "de-DE");
    EXPECT_EQ(german.terms[0].translation, "Glutkrone");
}

TEST(GlossaryTest, MergingUpdatesTheTermsHeldAndAddsTheOthers) {
    Glossary held;
    // One term for each outcome: Ember Crown changes from Krone to Glutkrone (updated), smith is
    // the same on both sides (unchanged), and ash is only in the file (added).
    held.terms = {{"Ember Crown", "Krone", "", false, false}, {"smith", "Schmied", "", false, false}};
    Glossary file;
    file.terms = {{"Ember Crown", "Glutkrone", "", false, false},
                  {"smith", "Schmied", "", false, false},
                  {"ash", "Asche", "", false, false}};
    const GlossaryMerge counts = MergeGlossary(held, file);
    EXPECT_EQ(counts.added, 1u);
    EXPECT_EQ(counts.updated, 1u);
    EXPECT_EQ(counts.unchanged, 1u);
    // This also fixes the order: held terms keep their places and new ones go to the end.
    EXPECT_EQ(held.terms, file.terms);
}

TEST(GlossaryTest, ReadsTbxThreeCore) {
    test::TempFolder folder;
    const std::string file = (folder / "v3.tbx").string();
    // This version names its elements conceptEntry, langSec and termSec where the older one has
    // termEntry, langSet and tig. The definition belongs to the whole concept and is expected as
    // the term's note.
    test::WriteBytes(file, R"(<?xml version="1.0" encoding="UTF-8"?>
<tbx type="TBX-Core" style="dca" xml:lang="en" xmlns="urn:iso:std:iso:30042:ed-2">
  <tbxHeader><fileDesc><sourceDesc><p>ours</p></sourceDesc></fileDesc></tbxHeader>
  <text><body>
    <conceptEntry id="c1">
      <descrip type="definition">The queen's crown</descrip>
      <langSec xml:lang="en"><termSec><term>Ember Crown</term></termSec></langSec>
      <langSec xml:lang="de"><termSec><term>Glutkrone</term></termSec></langSec>
    </conceptEntry>
  </body></text>
</tbx>
)");
    Glossary glossary;
    const Status read = ReadGlossary(file, glossary);
    ASSERT_TRUE(read.ok()) << read.message;
    EXPECT_EQ(glossary.targetLanguage, "de");
    ASSERT_EQ(glossary.terms.size(), 1u);
    EXPECT_EQ(glossary.terms[0], (Term{"Ember Crown", "Glutkrone", "The queen's crown", false, false}));
}

TEST(GlossaryTest, TheTbxWrittenComesBackWholeAndTbx2poReadsIt) {
    test::TempFolder folder;
    const std::string file = (folder / "game.tbx").string();
    ASSERT_TRUE(WriteGlossary(file, Game()).ok());
    Glossary back;
    ASSERT_TRUE(ReadGlossary(file, back).ok());
    // Compares every field, so TBX has to carry case sensitivity and "do not translate" as well,
    // unlike CSV.
    EXPECT_EQ(back.terms, Game().terms);
    EXPECT_EQ(back.targetLanguage, "de");
    // The command is run as a shell line, hence the quoting of both paths.
    const test::ToolRun po = test::RunTool(
        "tbx2po " + test::ShellQuoted(file) + " " + test::ShellQuoted((folder / "game.po").string()), folder.Path());
    ASSERT_EQ(po.exitCode, 0) << po.output;
    const std::string text = test::ReadBytes(folder / "game.po");
    EXPECT_NE(text.find("msgid \"Ember Crown\"\nmsgstr \"Glutkrone\""), std::string::npos) << text;
}

TEST(GlossaryTest, TheCsvWrittenIsReadByPythonAndComesBack) {
    test::TempFolder folder;
    const std::string file = (folder / "game.csv").string();
    Glossary glossary = Game();
    // The comma, the quotes and the line break each need CSV quoting. The term goes in last so
    // that back() finds it after reading.
    glossary.terms.push_back({"Gold, \"pure\"", "Gold, \"rein\"", "line\nbreak", false, false});
    ASSERT_TRUE(WriteGlossary(file, glossary).ok());
    // The Python program sits in single quotes for the shell and so may contain none itself.
    // newline="" leaves line breaks inside a quoted field to the csv module.
    const test::ToolRun rows = test::RunTool(
        "/usr/bin/python3 -c 'import csv,sys\n"
        "for row in csv.reader(open(sys.argv[1], newline=\"\")): print(row)' " +
            test::ShellQuoted(file),
        folder.Path());
    ASSERT_EQ(rows.exitCode, 0) << rows.output;
    EXPECT_NE(rows.output.find("['Term', 'Translation', 'Note']"), std::string::npos) << rows.output;
    // Python prints the row as a list, where the line break shows as a backslash and an n, hence
    // the doubled backslash here.
    EXPECT_NE(rows.output.find("['Gold, \"pure\"', 'Gold, \"rein\"', 'line\\nbreak']"), std::string::npos)
        << rows.output;
    Glossary back;
    ASSERT_TRUE(ReadGlossary(file, back).ok());
    ASSERT_EQ(back.terms.size(), glossary.terms.size());
    EXPECT_EQ(back.terms.back(), glossary.terms.back());
    // CSV holds no case sensitivity; a term translated as itself is kept as it stands.
    EXPECT_TRUE(back.terms[2].doNotTranslate);
    EXPECT_EQ(back.terms[2].Wanted(), "Brannox");
}

TEST(GlossaryTest, RefusesFilesItCannotReadNamingThem) {
    test::TempFolder folder;
    const std::string csv = (folder / "no-header.csv").string();
    test::WriteBytes(csv, "Ember Crown,Glutkrone\n");
    const std::string open = (folder / "open.csv").string();
    // The quote before Ember is never closed, so the field runs to the end of the file.
    test::WriteBytes(open, "Term,Translation\n\"Ember,Glut\n");
    const std::string tbx = (folder / "broken.tbx").string();
    test::WriteBytes(tbx, "<martif><text><body>");
    const std::string other = (folder / "other.tbx").string();
    // Well-formed XML, but with the root element of another format.
    test::WriteBytes(other, "<tmx/>");
    for (const std::string& file : {csv, open, tbx, other, (folder / "missing.tbx").string()}) {
        Glossary glossary;
        const Status refused = ReadGlossary(file, glossary);
        EXPECT_FALSE(refused.ok()) << file;
        // Searching backwards from position 0 can only match at the start, so this demands that
        // the message begins with the file's path.
        EXPECT_EQ(refused.message.rfind(file, 0), 0u) << refused.message;
    }
}

}  // namespace
}  // namespace murvo::memory
