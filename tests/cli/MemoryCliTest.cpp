// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "GameTableFile.h"
#include "ToolRuns.h"

namespace murvo {
namespace {

// These tests drive the murvo program through a shell, as a separate process, and judge it by its
// exit code and by the exact text it prints. A test first writes small tables into a temporary
// folder, which is also the working directory of the command, so plain file names are enough in
// the arguments. What one command stores, in a translation memory or in a project's glossary,
// stays in that folder and is read by the next one. The order of the calls within a test therefore
// matters, while separate tests share nothing but the read-only data named here.
const std::string kData = MURVO_MEMORY_DATA;

// What one command left behind: the exit code taken out of the shell's status, and its two output
// streams kept apart, so that a test can require an empty or exact text on either.
struct Outcome {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs murvo as a translator would, the memory in the test's own data folder.
class MemoryCliTest : public testing::Test {
protected:
    Outcome Run(const std::string& command) {
        // The folder change comes first, and && keeps the command from running elsewhere if it
        // fails. Setting XDG_DATA_HOME keeps the memory out of the user's own data folder. Input
        // from /dev/null means that a command which reads its standard input meets the end of it
        // at once instead of waiting.
        const std::string line = "cd " + test::ShellQuoted(folder.Path().string()) +
                                 " && XDG_DATA_HOME=" + test::ShellQuoted((folder / "data").string()) + " " + command +
                                 " >" + test::ShellQuoted((io / "stdout").string()) + " 2>" +
                                 test::ShellQuoted((io / "stderr").string()) + " </dev/null";
        const int status = std::system(line.c_str());
        // The shell has finished by now, so both files are complete. The > redirections empty them
        // on each run, which keeps the output of an earlier command out of this outcome.
        return {WEXITSTATUS(status), test::ReadBytes(io / "stdout"), test::ReadBytes(io / "stderr")};
    }
    Outcome Murvo(const std::vector<std::string>& arguments) {
        // Quoting the arguments one by one lets "Brannox 1.0" or a sentence with spaces, & and !
        // reach the program as a single argument, untouched by the shell.
        std::string command = test::ShellQuoted(MURVO_EXE);
        for (const std::string& argument : arguments) command += " " + test::ShellQuoted(argument);
        return Run(command);
    }
    // Writes the entries as a game table, passing their number along as the count. The assertion
    // leaves just this helper when writing fails; the test that called it still goes on.
    void WriteGameFile(const std::string& name, const test::Entries& entries) {
        const StringTable table = test::TableOf(entries);
        ASSERT_TRUE(WriteGameTableFile(folder / name, table, static_cast<std::uint32_t>(entries.size())).ok());
    }

    // The shell opens the redirected files inside this directory, so it has to exist before the
    // first command.
    void SetUp() override { test::fs::create_directory(io); }

    test::TempFolder folder;
    test::TempFolder ioFolder;
    // Built from ioFolder, so it must stay declared after it: members are initialised in the order
    // of their declaration. The separate folder keeps the captured output from appearing among the
    // files a command works on.
    test::fs::path io = ioFolder / "io";
};

TEST_F(MemoryCliTest, TranslationsOfOneProjectAreSuggestedForTheNextWithNumbersAdapted) {
    // MENU_QUIT reads the same in both tables, so it teaches the memory nothing: three pairs go in
    // and the message below counts two added.
    WriteGameFile("English1.bin", {{"ITEM_CROWN", "The ~1Ember Crown~9 costs 300 gold."},
                                   {"QUEST_PELTS", "Bring 5 pelts to the smith."},
                                   {"MENU_QUIT", "Quit?"}});
    WriteGameFile("German1.bin", {{"ITEM_CROWN", "Die ~1Glutkrone~9 kostet 300 Gold."},
                                  {"QUEST_PELTS", "Bring 5 Felle zum Schmied."},
                                  {"MENU_QUIT", "Quit?"}});
    const Outcome added =
        Murvo({"memory", "add", "--project", "Brannox 1.0", "--language", "de", "English1.bin", "German1.bin"});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    // The path shows that without --memory the memory lies at murvoedit/memory.db below
    // XDG_DATA_HOME.
    EXPECT_EQ(added.err, "murvo: " + (folder / "data" / "murvoedit" / "memory.db").string() +
                             ": 2 added, 0 updated, 0 already held.\n");

    // The question differs from the stored sentence in its number and in its final mark, so it can
    // be answered by a similar entry but not by an equal one.
    const Outcome suggested = Murvo({"memory", "suggest", "--language", "de", "Bring 12 pelts to the smith!"});
    ASSERT_EQ(suggested.exitCode, 0) << suggested.err;
    const std::string first = suggested.out.substr(0, suggested.out.find('\n'));
    // The comparison starts at the tab, which leaves the percentage before it open. The stored 5
    // has become 12, while the full stop stays as the translator wrote it, although the question
    // ends in an exclamation mark.
    EXPECT_EQ(first.substr(first.find('\t')), "\tBring 12 Felle zum Schmied.");
    // The source line shows the way from the stored text to the question: [-5-] is what the memory
    // has, {+12+} what was asked for.
    EXPECT_NE(suggested.out.find("\tsource: Bring [-5-]{+12+} pelts to the smith[-.-]{+!+}\n"), std::string::npos)
        << suggested.out;
    EXPECT_NE(suggested.out.find("\tfrom: Brannox 1.0, QUEST_PELTS ("), std::string::npos) << suggested.out;
    // The stored pairs are German, so asking for French finds nothing and prints nothing at all.
    EXPECT_EQ(Murvo({"memory", "suggest", "--language", "fr", "Bring 12 pelts to the smith!"}).out, "");
}

TEST_F(MemoryCliTest, ImportsPo2tmxsFileAndExportsWhatXmllintAndTranslateToolkitAccept) {
    // With --memory the name is taken from the working directory, and the commands below name the
    // same own.db to see what was imported here.
    const Outcome imported = Murvo({"memory", "import", "--memory", "own.db", kData + "/po2tmx-de.tmx"});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(imported.err, "murvo: " + kData + "/po2tmx-de.tmx: 4 added, 0 updated, 0 already held.\n");
    const Outcome suggested =
        Murvo({"memory", "suggest", "--memory", "own.db", "--language", "de", "Bring 3 pelts & a torch to the smith"});
    // Here the percentage is pinned too. The & comes out as a plain character, although a TMX file
    // has to write it as an entity.
    EXPECT_EQ(suggested.out.substr(0, suggested.out.find('\n')), "96%\tBring 3 Felle & eine Fackel zum Schmied.");

    const Outcome exported = Murvo({"memory", "export", "--memory", "own.db", "all.tmx"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_EQ(exported.err, "murvo: all.tmx: 4 segments written.\n");
    // Validation against the DTD goes further than well-formedness: elements and attributes must
    // also be the ones the format permits.
    EXPECT_EQ(Run("xmllint --noout --dtdvalid " + test::ShellQuoted(kData + "/tmx14.dtd") + " all.tmx").exitCode, 0);
    // A second reader counts the units on its own. The script stands in single quotes for the
    // shell, so the double quotes within it reach Python unchanged.
    const Outcome units =
        Run("/usr/bin/python3 -c 'from translate.storage import tmx\n"
            "print(len(tmx.tmxfile.parsefile(\"all.tmx\").units))'");
    EXPECT_EQ(units.out, "4\n") << units.err;
    // The name - sends the export to standard output. A project that matches no segment is not an
    // error: the result is a complete file with an empty body.
    const Outcome toOut = Murvo({"memory", "export", "--memory", "own.db", "--project", "nothing", "-"});
    ASSERT_EQ(toOut.exitCode, 0);
    EXPECT_NE(toOut.out.find("<body/>"), std::string::npos) << toOut.out;
}

TEST_F(MemoryCliTest, CheckTellsGlossaryTermsLeftOutAndInconsistentTranslations) {
    // A lacks the glossary's word, since Feuerkrone stands where Glutkrone is expected; B and C
    // translate the same source in two ways; D follows the glossary and must stay silent.
    WriteGameFile("English.bin", {{"A", "The ~1Ember Crown~9"}, {"B", "Sword"}, {"C", "Sword"}, {"D", "Smith"}});
    WriteGameFile("German.bin", {{"A", "Die ~1Feuerkrone~9"}, {"B", "Schwert"}, {"C", "Klinge"}, {"D", "Schmied"}});
    const Outcome checked =
        Murvo({"check", "--glossary", kData + "/csv2tbx.tbx", "--consistency", "English.bin", "German.bin"});
    EXPECT_EQ(checked.exitCode, 0) << checked.err;
    // The whole output is compared, so an extra warning would fail too: one from the glossary and
    // two for consistency, as both sides of the contradiction are named. Warnings alone leave the
    // exit code at 0.
    EXPECT_EQ(checked.out,
              "Warnings:\n"
              "A: glossary: Ember Crown \xE2\x86\x92 Glutkrone\n"
              "B: consistency: the same source is translated otherwise in C\n"
              "C: consistency: the same source is translated otherwise in B\n"
              "0 errors, 3 warnings; 4 entries in the source, 4 in the translation\n");
    // The same consistency warnings end with 4 once --strict is given.
    EXPECT_EQ(Murvo({"check", "--strict", "--consistency", "English.bin", "German.bin"}).exitCode, 4);
    const Outcome missing = Murvo({"check", "--glossary", "none.tbx", "English.bin", "German.bin"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("none.tbx"), std::string::npos);
}

TEST_F(MemoryCliTest, AProjectKeepsItsLanguagesAndAGlossaryThatCheckUses) {
    WriteGameFile("English.bin", {{"A", "The ~1Ember Crown~9"}, {"B", "The smith"}});
    WriteGameFile("German.bin", {{"A", "Die ~1Feuerkrone~9"}, {"B", "Der Schmied"}});
    // No source language is passed here, yet the languages printed next are en and de.
    ASSERT_EQ(Murvo({"project", "new", "German.murvoproject", "--source", "English.bin", "--translation", "German.bin",
                     "--target-language", "de"})
                  .exitCode,
              0);
    EXPECT_EQ(Murvo({"project", "languages", "German.murvoproject"}).out, "en \xE2\x86\x92 de\n");
    EXPECT_EQ(Murvo({"project", "languages", "German.murvoproject", "--target-language", "de/x"}).exitCode, 1);

    // csv2tbx.tbx is what translate-toolkit's csv2tbx wrote.
    const Outcome imported = Murvo({"glossary", "import", "--project", "German.murvoproject", kData + "/csv2tbx.tbx"});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(imported.err, "murvo: " + kData +
                                "/csv2tbx.tbx: 3 terms added, 0 updated, 0 already held, in the glossary en "
                                "\xE2\x86\x92 de.\n");
    const Outcome checked = Murvo({"check", "--project", "German.murvoproject"});
    EXPECT_EQ(checked.exitCode, 0) << checked.err;
    // No --glossary is passed, so the term can come only from the project. B uses Schmied for
    // smith and is not reported, which leaves one warning and the singular word in the totals.
    EXPECT_EQ(checked.out,
              "Warnings:\n"
              "A: glossary: Ember Crown \xE2\x86\x92 Glutkrone\n"
              "0 errors, 1 warning; 2 entries in the source, 2 in the translation\n");

    // What the project exports, translate-toolkit's tbx2po reads back.
    const Outcome exported = Murvo({"glossary", "export", "--project", "German.murvoproject", "out.tbx"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_EQ(exported.err, "murvo: out.tbx: 3 terms written (en \xE2\x86\x92 de).\n");
    // The redirections that Run appends belong to the last program of this chain, so the captured
    // output is what cat printed: the converted PO file, once msgfmt has accepted it.
    const Outcome po = Run("tbx2po out.tbx out.po && msgfmt --check -o /dev/null out.po && cat out.po");
    ASSERT_EQ(po.exitCode, 0) << po.err;
    EXPECT_NE(po.out.find("msgid \"Ember Crown\"\nmsgstr \"Glutkrone\""), std::string::npos) << po.out;
    EXPECT_NE(po.out.find("msgid \"smith\"\nmsgstr \"Schmied\""), std::string::npos) << po.out;
    // Imported again, nothing changes; into the other pair the glossary is apart.
    EXPECT_NE(Murvo({"glossary", "import", "--project", "German.murvoproject", "out.tbx"}).err.find("3 already held"),
              std::string::npos);
    // Three refusals: an export without a file to write and an import without a project are misuse
    // and give 1, while a file that does not exist gives 2.
    EXPECT_EQ(Murvo({"glossary", "export", "--project", "German.murvoproject"}).exitCode, 1);
    EXPECT_EQ(Murvo({"glossary", "import", "--project", "German.murvoproject", "none.tbx"}).exitCode, 2);
    EXPECT_EQ(Murvo({"glossary", "import", kData + "/csv2tbx.tbx"}).exitCode, 1);
}

// The exit codes tell the causes apart: 1 for a command line that makes no sense, 2 for input that
// cannot be read, 3 for output that cannot be written.
TEST_F(MemoryCliTest, RefusesBadUseAndBadFilesWithTheirExitCodes) {
    EXPECT_EQ(Murvo({"memory"}).exitCode, 1);
    EXPECT_EQ(Murvo({"memory", "forget"}).exitCode, 1);
    EXPECT_EQ(Murvo({"memory", "suggest", "text"}).exitCode, 1);
    EXPECT_EQ(Murvo({"memory", "import", "--wrong", "x.tmx"}).exitCode, 1);
    // The elements are never closed. The message has to name the file and the line, here 1 as the
    // text has no line break.
    test::WriteBytes(folder / "bad.tmx", "<tmx><body><tu>");
    const Outcome bad = Murvo({"memory", "import", "bad.tmx"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("bad.tmx:1: "), std::string::npos) << bad.err;
    test::WriteBytes(folder / "notes.db", "these are notes, not a memory; long enough for a header........");
    EXPECT_EQ(Murvo({"memory", "export", "--memory", "notes.db", "out.tmx"}).exitCode, 2);
    // A directory already bears the name of the output file, so writing fails whatever rights the
    // user running the test has.
    test::fs::create_directory(folder / "folder.tmx");
    EXPECT_EQ(Murvo({"memory", "export", "folder.tmx"}).exitCode, 3);
    const Outcome help = Murvo({"memory", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("murvo memory import"), std::string::npos);
}

}  // namespace
}  // namespace murvo
