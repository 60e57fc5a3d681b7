// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include "FileTestSupport.h"
#include "GameTableFile.h"
#include "LinePairFile.h"
#include "ToolRuns.h"

namespace murvo {
namespace {

using test::fs::path;

using Outcome = test::CommandOutcome;

// Runs murvo, and the translator's other programs, in the test's folder.
class ExchangeCliTest : public testing::Test {
protected:
    // Takes shell text as it is, so tests can use pipes, limits and redirections. Names that come
    // from variables have to be quoted by the caller.
    Outcome Run(const std::string& command) { return test::RunCommandIn(folder.Path(), io, command); }
    // The plain way to run murvo: each argument is quoted, and standard input is an empty file, so
    // a command that reads it by mistake meets its end at once and does not wait.
    Outcome Murvo(const std::vector<std::string>& arguments) {
        std::string command = test::ShellQuoted(MURVO_EXE);
        for (const std::string& argument : arguments) command += " " + test::ShellQuoted(argument);
        test::WriteBytes(io / "stdin", "");
        return Run(command + " <" + test::ShellQuoted((io / "stdin").string()));
    }
    // A game file of these entries, as the editor saves it.
    void WriteGameFile(const std::string& name, const test::Entries& entries) {
        // The entry count passed on is that of the list. A failed ASSERT ends just this helper and
        // not the test that called it; the failure is recorded all the same.
        const StringTable table = test::TableOf(entries);
        ASSERT_TRUE(WriteGameTableFile(folder / name, table, static_cast<std::uint32_t>(entries.size())).ok());
    }
    // The raw bytes of a file in the test's folder, without any conversion.
    std::string Bytes(const std::string& name) { return test::ReadBytes(folder / name); }

    void SetUp() override { test::fs::create_directory(io); }

    // The folder the commands run in. The captured streams live under the other one, so a listing
    // of this folder shows only the files under test.
    test::TempFolder folder;
    test::TempFolder ioFolder;
    path io = ioFolder / "io";
};

// Between them the three texts have what an exchange format must carry or escape: colour codes, a
// ^, a line feed and double quotes.
const test::Entries kEnglish = {
    {"MENU_START", "~1Start~2 a new game"},
    {"MENU_QUIT", "Quit?^Unsaved progress is lost."},
    {"GREETING", "Hello,\nstranger \"friend\""},
};

// Follows a translator's work through all commands: export a template, let msginit make a PO file
// of it, fill in one message, import, check and compare. It needs the gettext programs.
TEST_F(ExchangeCliTest, ATranslatorsRoundFromTemplateToCheckedGameFile) {
    WriteGameFile("MurvoEnglish.bin", kEnglish);
    const Outcome exported = Murvo({"export", "--language", "de", "MurvoEnglish.bin", "MurvoGerman.pot"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_EQ(exported.err, "");
    ASSERT_EQ(Run("msginit --no-translator --locale=de_DE.UTF-8 -i MurvoGerman.pot -o de.po").exitCode, 0);
    std::string po = Bytes("de.po");
    // The colour codes ~1 and ~2 appear as tags in the PO file, and the fresh msgstr is empty.
    const std::string start = "msgid \"<TextColor1>Start<TextColor2> a new game\"\nmsgstr \"\"";
    // Has to be fatal: the replace below takes the position found, and with npos it would throw.
    ASSERT_NE(po.find(start), std::string::npos) << po;
    // The translation uses the two tags in the other order. The check below must still report
    // neither an error nor a warning, because both colours are there.
    po.replace(po.find(start), start.size(),
               "msgid \"<TextColor1>Start<TextColor2> a new game\"\nmsgstr \"<TextColor2>Neues<TextColor1> Spiel\"");
    test::WriteBytes(folder / "de.po", po);

    const Outcome imported = Murvo({"import", "--into", "MurvoEnglish.bin", "de.po", "MurvoGerman.bin"});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    // The two messages left empty count as untranslated, and their entries keep the text of the
    // table given with --into.
    EXPECT_EQ(imported.err,
              "murvo: de.po: 1 translated, 2 untranslated, 0 fuzzy (left out), 0 unknown to MurvoEnglish.bin.\n");
    test::Entries german = kEnglish;
    german[0].second = "~2Neues~1 Spiel";
    // The comma operator orders the two steps: expected.bin is written first, and then its bytes
    // become the value compared.
    EXPECT_EQ(Bytes("MurvoGerman.bin"), (WriteGameFile("expected.bin", german), Bytes("expected.bin")));

    const Outcome checked = Murvo({"check", "MurvoEnglish.bin", "MurvoGerman.bin"});
    EXPECT_EQ(checked.exitCode, 0) << checked.out;
    EXPECT_EQ(checked.out, "0 errors, 0 warnings; 3 entries in the source, 3 in the translation\n");
    const Outcome diff = Murvo({"diff", "MurvoEnglish.bin", "MurvoGerman.bin"});
    // Differences give 4, so a script can tell them from a failure; equal tables give 0.
    EXPECT_EQ(diff.exitCode, 4);
    EXPECT_EQ(diff.out,
              "changed: MENU_START: \"<TextColor1>Start<TextColor2> a new game\" -> \"<TextColor2>Neues<TextColor1> "
              "Spiel\"\n0 added, 0 removed, 1 changed\n");
}

// For each format the translation goes out and comes back in two ways: as a table built from the
// exchange file alone, and laid over an existing table and saved as text. Both must end in the
// same game file.
TEST_F(ExchangeCliTest, ExportThenImportGivesBackTheSameFileInEveryFormat) {
    WriteGameFile("MurvoEnglish.bin", kEnglish);
    test::Entries german = kEnglish;
    // Makes each text differ from its source. An entry equal to its source is exported as
    // untranslated, and its text would then not be in the file.
    for (auto& entry : german) entry.second = "DE " + entry.second;
    WriteGameFile("MurvoGerman.bin", german);
    for (const std::string extension : {".po", ".csv", ".tsv", ".xlf", ".xliff"}) {
        SCOPED_TRACE(extension);
        const std::string file = "de" + extension;
        ASSERT_EQ(Murvo({"export", "--source", "MurvoEnglish.bin", "MurvoGerman.bin", file}).exitCode, 0);
        const Outcome imported = Murvo({"import", file, "again.bin"});
        ASSERT_EQ(imported.exitCode, 0) << imported.err;
        EXPECT_EQ(Bytes("again.bin"), Bytes("MurvoGerman.bin"));
        ASSERT_EQ(Murvo({"import", "--into", "MurvoGerman.bin", file, "again.txt"}).exitCode, 0);
        // The text is turned back into a game file so that the comparison is again between bytes
        // of the same format.
        ASSERT_EQ(Murvo({"convert", "again.txt", "again-from-text.bin"}).exitCode, 0);
        EXPECT_EQ(Bytes("again-from-text.bin"), Bytes("MurvoGerman.bin"));
    }
    const Outcome toStandardOutput = Murvo({"export", "--format", "csv", "MurvoEnglish.bin", "-"});
    EXPECT_EQ(toStandardOutput.exitCode, 0);
    // The output starts with the UTF-8 byte order mark, then the heading and the first row. With 0
    // as its second argument, rfind matches only at the very start.
    EXPECT_EQ(toStandardOutput.out.rfind("\xEF\xBB\xBFID,Source,Target\r\nMENU_START,", 0), 0u) << toStandardOutput.out;
}

// A character outside the code page stops the import as a whole, and no substitute is written in
// its place. The message gives the entry, the line in the file and the character.
TEST_F(ExchangeCliTest, ImportRefusesACharacterTheCodePageCannotHoldAndWritesNothing) {
    test::WriteBytes(folder / "ru.csv",
                     "ID,Source,Target\r\nMENU_QUIT,Quit,\xD0\x92\xD1\x8B\xD1\x85\xD0\xBE\xD0\xB4\r\n");
    const Outcome refused = Murvo({"import", "ru.csv", "MurvoRussian.bin"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.err,
              "murvo: Cannot import ru.csv:\nentry 1 (ID \"MENU_QUIT\") at line 2: its translation holds the character "
              "\"\xD0\x92\" (U+0412), which windows-1252 cannot hold.\n");
    EXPECT_FALSE(test::fs::exists(folder / "MurvoRussian.bin"));

    // With a code page that has these letters the same file is taken. The ten UTF-8 bytes of the
    // word become five, one for each letter.
    const Outcome taken = Murvo({"import", "--codepage", "windows-1251", "ru.csv", "MurvoRussian.bin"});
    EXPECT_EQ(taken.exitCode, 0) << taken.err;
    EXPECT_NE(Bytes("MurvoRussian.bin").find("\xC2\xfb\xf5\xee\xe4"), std::string::npos);
}

// A table the output's form cannot hold exits with 2, as a bad input does; a write that fails
// with 3. Either way the message names the output and nothing is written.
TEST_F(ExchangeCliTest, ImportTellsATableTheOutputCannotHoldFromAFailedWrite) {
    // The quotes make the CR part of the cell and not the end of a row, so the import reads it and
    // only the output formats refuse it.
    test::WriteBytes(folder / "cr.csv", "ID,Source,Target\r\nMENU_QUIT,Quit,\"Be\rend\"\r\n");
    test::WriteBytes(folder / "plain.csv", "ID,Source,Target\r\nMENU_QUIT,Quit,Beenden\r\n");
    struct Case {
        const char* in;
        const char* out;
        int exitCode;
        std::string message;
    };
    // The first two inputs fail because of the table's content, the last two have a harmless table
    // and a folder that does not exist. That keeps exit 2 and exit 3 apart.
    const Case cases[] = {
        {"cr.csv", "out.txt", 2,
         "Cannot write out.txt: entry 1 (ID \"MENU_QUIT\"): its Value holds a CR byte, which a line-pair text cannot "
         "hold. Nothing was written."},
        {"cr.csv", "out.bin", 2,
         "Cannot write out.bin as a game file: entry 1 (ID \"MENU_QUIT\"): its Value holds a CR byte. Nothing was "
         "written."},
        {"plain.csv", "gone/out.bin", 3, "Cannot write gone/out.bin: the folder gone does not exist."},
        {"plain.csv", "gone/out.txt", 3, "Cannot write gone/out.txt: the folder gone does not exist."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        const Outcome imported = Murvo({"import", c.in, c.out});
        EXPECT_EQ(imported.exitCode, c.exitCode);
        EXPECT_EQ(imported.err, "murvo: " + c.message + "\n");
        EXPECT_FALSE(test::fs::exists(folder / c.out));
    }
}

// The PO file has one message of each kind: translated, fuzzy, unknown to the table, and obsolete
// (marked #~). The first three are counted; the obsolete one appears in no number.
TEST_F(ExchangeCliTest, ImportNamesTheIdsTheTableDoesNotKnowAndLeavesFuzzyOnesOut) {
    WriteGameFile("MurvoEnglish.bin", kEnglish);
    test::WriteBytes(folder / "de.po",
                     "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                     "msgctxt \"MENU_QUIT\"\nmsgid \"Quit?<ASCIINewline>Unsaved progress is lost.\"\n"
                     "msgstr \"Beenden?<ASCIINewline>Ungesichertes geht verloren.\"\n\n"
                     "#, fuzzy\nmsgctxt \"GREETING\"\nmsgid \"Hello\"\nmsgstr \"Hallo\"\n\n"
                     "msgctxt \"OLD_ENTRY\"\nmsgid \"Old\"\nmsgstr \"Alt\"\n\n"
                     "#~ msgctxt \"MENU_START\"\n#~ msgid \"x\"\n#~ msgstr \"y\"\n");
    const Outcome imported = Murvo({"import", "--into", "MurvoEnglish.bin", "de.po", "de.txt"});
    EXPECT_EQ(imported.exitCode, 0);
    EXPECT_EQ(imported.err,
              "murvo: de.po: 1 translated, 0 untranslated, 1 fuzzy (left out), 1 unknown to MurvoEnglish.bin: "
              "\"OLD_ENTRY\".\n");
    // The fuzzy message was left out, so GREETING still has the English text, line feed included.
    EXPECT_NE(Bytes("de.txt").find("\r\nHello,\nstranger"), std::string::npos);
    ASSERT_EQ(Murvo({"import", "--fuzzy", "--into", "MurvoEnglish.bin", "de.po", "de.txt"}).exitCode, 0);
    // With --fuzzy the same message is taken, although its msgid "Hello" is not the table's full
    // text. The entry is found by msgctxt, and without --source the source texts are not compared.
    EXPECT_NE(Bytes("de.txt").find("\r\nHallo\r\n"), std::string::npos);
}

// A translator's tool may sort or reorder the units: msgcat sorts a PO by msgctxt, a spreadsheet
// sorts rows, an XLIFF tool writes units in its own order. Each comes back to its own row.
TEST_F(ExchangeCliTest, ARepeatedIdComesBackToItsOwnRowWhateverOrderTheToolsLeave) {
    // Three entries share the ID DUP and two have an empty ID, so the ID alone does not tell where
    // a translation belongs. Sorted by source, "alpha" would come first, and matching by position
    // would put ALPHA into the first row.
    test::WriteBytes(folder / "en.txt", "DUP\r\nDUP\r\nDUP\r\n\r\n\r\nzeta\r\nalpha\r\nmid\r\nfirst\r\nsecond\r\n");
    test::WriteBytes(folder / "de.txt", "DUP\r\nDUP\r\nDUP\r\n\r\n\r\nZETA\r\nALPHA\r\nMID\r\nERST\r\nZWEIT\r\n");
    // Reorders one exchange file in place: the units of an XLIFF file are reversed, the rows of a
    // table are sorted by their Source column with the heading kept on top. The tables are read
    // with a byte order mark and written without one, so the import has to manage without it as
    // well.
    test::WriteBytes(
        folder / "reorder.py",
        "import csv, sys, xml.etree.ElementTree as ET\n"
        "name = sys.argv[1]\n"
        "if name.endswith('.xlf'):\n"
        "    ET.register_namespace('', 'urn:oasis:names:tc:xliff:document:1.2')\n"
        "    tree = ET.parse(name)\n"
        "    body = tree.getroot()[0][0]\n"
        "    units = list(body)\n"
        "    for unit in units: body.remove(unit)\n"
        "    for unit in reversed(units): body.append(unit)\n"
        "    tree.write(name, encoding='UTF-8', xml_declaration=True)\n"
        "else:\n"
        "    tab = '\\t' if name.endswith('.tsv') else ','\n"
        "    with open(name, newline='', encoding='utf-8-sig') as f: rows = list(csv.reader(f, delimiter=tab))\n"
        "    rows[1:] = sorted(rows[1:], key=lambda row: row[1])\n"
        "    with open(name, 'w', newline='', encoding='utf-8') as f: csv.writer(f, delimiter=tab).writerows(rows)\n");
    for (const std::string extension : {".po", ".csv", ".tsv", ".xlf"}) {
        SCOPED_TRACE(extension);
        const std::string file = "de" + extension;
        ASSERT_EQ(Murvo({"export", "--source", "en.txt", "de.txt", file}).exitCode, 0);
        const Outcome reordered = extension == ".po" ? Run("msgcat --sort-output " + file + " -o " + file)
                                                     : Run("python3 reorder.py " + file);
        ASSERT_EQ(reordered.exitCode, 0) << reordered.err;
        const Outcome imported = Murvo({"import", "--into", "en.txt", file, "again.txt"});
        ASSERT_EQ(imported.exitCode, 0) << imported.err;
        EXPECT_EQ(Bytes("again.txt"), Bytes("de.txt"));
    }
    // In the msgctxt a line feed and #3 follow the ID and name its third occurrence, whose source
    // is "mid". There is no fourth DUP, so the second message has to be reported as unknown, with
    // its number.
    test::WriteBytes(folder / "third.po",
                     "msgctxt \"DUP\\n#3\"\nmsgid \"mid\"\nmsgstr \"MITTE\"\n\n"
                     "msgctxt \"DUP\\n#4\"\nmsgid \"more\"\nmsgstr \"MEHR\"\n");
    const Outcome third = Murvo({"import", "--into", "en.txt", "third.po", "third.txt"});
    EXPECT_EQ(third.exitCode, 0);
    // Only the third row changed; the other two DUP rows and the entries with an empty ID keep the
    // source text.
    EXPECT_EQ(Bytes("third.txt"), "DUP\r\nDUP\r\nDUP\r\n\r\n\r\nzeta\r\nalpha\r\nMITTE\r\nfirst\r\nsecond\r\n");
    EXPECT_EQ(third.err,
              "murvo: third.po: 1 translated, 0 untranslated, 0 fuzzy (left out), 1 unknown to en.txt: "
              "\"DUP\" #4.\n");
}

// A translation made for an older source is named and left out unless kept; nothing matched at
// all is exit 4, with nothing written.
TEST_F(ExchangeCliTest, ImportWithTheSourceLeavesOutEntriesWhoseSourceChanged) {
    // Between en1 and en2 only A's text changes, from "Alpha" to "Alpha!". The exchange files are
    // made with en1 as source and imported against en2, so A counts as changed and B does not.
    test::WriteBytes(folder / "en1.txt", "A\r\nB\r\nAlpha\r\nBeta\r\n");
    test::WriteBytes(folder / "de.txt", "A\r\nB\r\nALPHA\r\nBETA\r\n");
    test::WriteBytes(folder / "en2.txt", "A\r\nB\r\nAlpha!\r\nBeta\r\n");
    test::WriteBytes(folder / "other.txt", "X\r\nx\r\n");
    for (const std::string extension : {".po", ".csv", ".tsv", ".xlf"}) {
        SCOPED_TRACE(extension);
        const std::string file = "de" + extension;
        ASSERT_EQ(Murvo({"export", "--source", "en1.txt", "de.txt", file}).exitCode, 0);
        // A keeps "Alpha!" from the table and B gets BETA. The message gives A's line in the file,
        // and the summary counts it apart from the fuzzy and the unknown ones.
        const Outcome skipped = Murvo({"import", "--source", "en2.txt", "--into", "en2.txt", file, "out.txt"});
        EXPECT_EQ(skipped.exitCode, 0);
        EXPECT_EQ(Bytes("out.txt"), "A\r\nB\r\nAlpha!\r\nBETA\r\n");
        EXPECT_NE(skipped.err.find("(ID \"A\") at line "), std::string::npos) << skipped.err;
        EXPECT_NE(skipped.err.find(": source changed since the export; its translation is left out.\n"
                                   "murvo: " +
                                   file +
                                   ": 1 translated, 0 untranslated, 0 fuzzy (left out), 1 source "
                                   "changed (left out), 0 unknown to en2.txt.\n"),
                  std::string::npos)
            << skipped.err;
        // With keep, the translation of the older source is used in spite of the change. The value
        // is joined with = here, while the calls after the loop give it as a separate argument.
        const Outcome kept =
            Murvo({"import", "--source", "en2.txt", "--changed-source=keep", "--into", "en2.txt", file, "out.txt"});
        EXPECT_EQ(kept.exitCode, 0);
        EXPECT_EQ(Bytes("out.txt"), "A\r\nB\r\nALPHA\r\nBETA\r\n");
        // Without --into the entry left out still needs a text, and it gets the one from the
        // source table.
        const Outcome alone = Murvo({"import", "--source", "en2.txt", file, "alone.txt"});
        EXPECT_EQ(alone.exitCode, 0);
        EXPECT_EQ(Bytes("alone.txt"), "A\r\nB\r\nAlpha!\r\nBETA\r\n");

        test::fs::remove(folder / "none.txt");
        // The file's IDs are A and B and the table has only X, so no translation finds its entry.
        // This gives 4 and not 0, since an output would merely be a copy of the table.
        const Outcome none = Murvo({"import", "--into", "other.txt", file, "none.txt"});
        EXPECT_EQ(none.exitCode, 4);
        EXPECT_NE(none.err.find("murvo: nothing in " + file +
                                " matched an entry of other.txt; none.txt was not "
                                "written.\n"),
                  std::string::npos)
            << none.err;
        EXPECT_FALSE(test::fs::exists(folder / "none.txt"));
    }
    // --changed-source has no meaning without --source, and it takes only known values. The file
    // de.po exists from the loop, so the exit with 1 comes from the options and not from a missing
    // input.
    EXPECT_EQ(Murvo({"import", "--changed-source", "keep", "de.po", "x.txt"}).exitCode, 1);
    EXPECT_EQ(Murvo({"import", "--source", "en1.txt", "--changed-source", "maybe", "de.po", "x.txt"}).exitCode, 1);
}

// An entry still the same as its source, or empty, goes out untranslated: gettext's statistics,
// translate-toolkit's count and murvo stats agree.
TEST_F(ExchangeCliTest, ToolsCountTheTranslatedEntriesAsStatsCountsThem) {
    // A and D are translated, B is the same as its source and C is empty: 2 of 4. Each tool used
    // below has to arrive at the same numbers from the exported file.
    test::WriteBytes(folder / "en.txt", "A\r\nB\r\nC\r\nD\r\nAlpha\r\nBeta\r\nGamma\r\nDelta\r\n");
    test::WriteBytes(folder / "de.txt", "A\r\nB\r\nC\r\nD\r\nALPHA\r\nBeta\r\n\r\nDELTA\r\n");
    EXPECT_EQ(Murvo({"stats", "en.txt", "de.txt"}).out.rfind("2 of 4 translated (50.0%)\n", 0), 0u);
    ASSERT_EQ(Murvo({"export", "--source", "en.txt", "de.txt", "de.po"}).exitCode, 0);
    // msgfmt prints its statistics on standard error, hence err and not out.
    EXPECT_EQ(Run("msgfmt --statistics -o /dev/null de.po").err, "2 translated messages, 2 untranslated messages.\n");
    ASSERT_EQ(Murvo({"export", "--source", "en.txt", "de.txt", "de.xlf"}).exitCode, 0);
    const Outcome counted = Run("TMPDIR=. pocount --csv de.xlf");
    // Translated 2, fuzzy 0, untranslated 2, of 4 messages.
    EXPECT_NE(counted.out.find("de.xlf,  2, 2, 2, 0, 0, 2, 2, 4,"), std::string::npos) << counted.out;
    const std::string xliff = Bytes("de.xlf");
    EXPECT_NE(xliff.find("<trans-unit id=\"A\" resname=\"A\" approved=\"yes\" xml:space=\"preserve\">\n"
                         "        <source>Alpha</source>\n        <target state=\"translated\">ALPHA</target>"),
              std::string::npos)
        << xliff;
    // B's copied text does not go out as its target. The target is empty and marked as still to be
    // translated, and so other tools do not count it as done.
    EXPECT_NE(xliff.find("<source>Beta</source>\n        <target state=\"needs-translation\"></target>"),
              std::string::npos);
    for (const std::string extension : {".csv", ".tsv"}) {
        ASSERT_EQ(Murvo({"export", "--source", "en.txt", "de.txt", "de" + extension}).exitCode, 0);
        // The second separator is followed directly by the line end, which is how an empty Target
        // cell looks.
        EXPECT_NE(Bytes("de" + extension)
                      .find(std::string("B") + (extension == ".csv" ? "," : "\t") + "Beta" +
                            (extension == ".csv" ? "," : "\t") + "\r\n"),
                  std::string::npos);
    }
}

// Hostile XLIFF under a memory limit: refused with 2, never taken for a file without
// translations (exit 0).
TEST_F(ExchangeCliTest, AnXliffThatWouldTakeTheMemoryExitsWithTwo) {
    test::WriteBytes(folder / "en.txt", "A\r\na\r\n");
    // 50,000 uses of an entity of 50,000 characters would expand to 2.5 billion bytes from a small
    // file.
    std::string uses;
    for (int i = 0; i < 50000; ++i) uses += "&e;";
    test::WriteBytes(folder / "bomb.xlf", "<!DOCTYPE xliff [<!ENTITY e \"" + std::string(50000, 'x') +
                                              "\">]>\n<xliff xmlns=\"urn:oasis:names:tc:xliff:document:1.2\" "
                                              "version=\"1.2\"><file><body>\n<trans-unit id=\"A\"><source>a</source>"
                                              "<target>" +
                                              uses + "</target></trans-unit></body></file></xliff>\n");
    // The opposite case: sound XLIFF without entities, whose one text is 60 million characters
    // long.
    test::WriteBytes(folder / "long.xlf",
                     "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:1.2\" version=\"1.2\">"
                     "<file><body><trans-unit id=\"A\"><source>a</source><target>" +
                         std::string(60'000'000, 'y') + "</target></trans-unit></body></file></xliff>\n");
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer reserves more address space than any limit here allows.
    const std::string limit;
    // Without a usable limit the run cannot be starved of memory, so that part is left out under
    // the sanitizer. The entity case still runs, as its refusal rests on the parser's own bound.
    const bool starvable = false;
#else
    const std::string limit = "ulimit -v 400000; ";
    const bool starvable = true;
#endif
    const Outcome bomb = Run(limit + test::ShellQuoted(MURVO_EXE) + " import --into en.txt bomb.xlf out.txt");
    EXPECT_EQ(bomb.exitCode, 2);
    // The reason given has to be the expansion bound, which shows that the file was refused by
    // rule and not because memory ran out.
    EXPECT_EQ(bomb.err,
              "murvo: Cannot read bomb.xlf: entry 1 (ID \"A\") at line 3: its entities expand past 1048576 "
              "bytes, the most a file of this size may expand to, and are not read.\n");
    if (starvable) {
        // 150000 KiB are about 154 million bytes, too little for the import to handle the 60
        // million characters of text.
        const Outcome starved =
            Run("ulimit -v 150000; " + test::ShellQuoted(MURVO_EXE) + " import --into en.txt long.xlf out.txt");
        EXPECT_EQ(starved.exitCode, 2);
        EXPECT_EQ(starved.err, "murvo: Not enough memory for import.\n");
    }
    EXPECT_FALSE(test::fs::exists(folder / "out.txt"));
    // The same file without a limit is imported, so the failure above was due to memory and not to
    // the file.
    const Outcome fed = Murvo({"import", "--into", "en.txt", "long.xlf", "out.txt"});
    EXPECT_EQ(fed.exitCode, 0) << fed.err;
    // The 5 bytes beside the text are "A" and the two line ends.
    EXPECT_EQ(test::fs::file_size(folder / "out.txt"), 60'000'000u + 5u);
}

// A language that is not a tag would write a header line of its own; a table that cannot be
// saved is refused as convert refuses it.
TEST_F(ExchangeCliTest, ExportRefusesALanguageThatIsNoTagAndATableThatCannotBeSaved) {
    test::WriteBytes(folder / "en.txt", "A\r\na\r\n");
    // A line feed, a space and an empty value: none of them can be part of a language tag, and the
    // first would add a line to the PO header. This is a usage error, so the exit code is 1.
    for (const std::string language : {"de\nX-Injected: 1", "de DE", ""}) {
        SCOPED_TRACE(language);
        const Outcome refused = Murvo({"export", "--language", language, "en.txt", "out.po"});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_EQ(refused.err.rfind("murvo: --language takes a language tag of letters, digits, -, _ and @", 0), 0u);
    }
    // The accepted tags include region, script and an @ modifier, with either - or _ between the
    // parts. They also leave an out.po behind, which the loop below has to remove first.
    for (const std::string language : {"de", "pt-BR", "sr_RS@latin", "zh-Hant-TW"})
        EXPECT_EQ(Murvo({"export", "--language", language, "en.txt", "out.po"}).exitCode, 0) << language;

    // The lone CR in the first ID line ends the line early and shifts every later entry.
    test::WriteBytes(folder / "shifted.txt", "A\rB\r\nC\r\na\r\nb\r\n");
    const Outcome convert = Murvo({"convert", "shifted.txt", "shifted.bin"});
    EXPECT_EQ(convert.exitCode, 2);
    for (const std::string out : {"out.po", "out.csv", "out.tsv", "out.xlf"}) {
        SCOPED_TRACE(out);
        // Without this the file from the successful exports above would still be there, and the
        // check that nothing was written would fail.
        test::fs::remove(folder / out);
        const Outcome refused = Murvo({"export", "shifted.txt", out});
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_EQ(refused.err.rfind("murvo: Cannot export shifted.txt: entry ", 0), 0u) << refused.err;
        EXPECT_FALSE(test::fs::exists(folder / out));
        // A shifted table is refused as the source too, since its entries would be paired with the
        // wrong translations.
        EXPECT_EQ(Murvo({"export", "--source", "shifted.txt", "en.txt", out}).exitCode, 2);
    }
}

// Spreadsheets in most of Europe save CSV with ";", Excel's "Unicode text" is UTF-16 with tabs;
// a cell starting like a formula is named, and with --formula-guard protected and restored.
TEST_F(ExchangeCliTest, SpreadsheetFilesAsTheySaveThemComeIn) {
    test::WriteBytes(folder / "en.txt", "A\r\nB\r\nAlpha\r\nBeta\r\n");
    // Writes the same rows in the two forms. The text of A contains the delimiter ";", so the CSV
    // writer has to quote that cell, and Python's utf-16 codec puts a byte order mark in front of
    // the tab-separated file.
    test::WriteBytes(folder / "save.py",
                     "import csv\n"
                     "rows = [['ID', 'Source', 'Target'], ['A', 'Alpha', '\u00c4lpha; eins'], ['B', 'Beta', '=B1']]\n"
                     "with open('de.csv', 'w', newline='', encoding='utf-8-sig') as f:\n"
                     "    csv.writer(f, delimiter=';').writerows(rows)\n"
                     "with open('de.tsv', 'w', newline='', encoding='utf-16') as f:\n"
                     "    csv.writer(f, delimiter='\\t').writerows(rows)\n");
    ASSERT_EQ(Run("python3 save.py").exitCode, 0);
    for (const std::string file : {"de.csv", "de.tsv"}) {
        SCOPED_TRACE(file);
        const Outcome imported = Murvo({"import", "--into", "en.txt", file, "de.txt"});
        EXPECT_EQ(imported.exitCode, 0) << imported.err;
        // The umlaut is one byte in the table, as the default code page has it, and "=B1" comes in
        // as ordinary text.
        EXPECT_EQ(Bytes("de.txt"), "A\r\nB\r\n\xC4lpha; eins\r\n=B1\r\n");
    }

    // Only B's cell begins with one of the four characters. Without the guard it is exported as it
    // stands, and the warning names the entry.
    const Outcome warned = Murvo({"export", "--source", "en.txt", "de.txt", "out.csv"});
    EXPECT_EQ(warned.err,
              "murvo: warning: 1 cell starts with =, +, - or @, which a spreadsheet runs as a formula "
              "(the first in entry 2 (ID \"B\")); --formula-guard writes them behind an apostrophe.\n");
    ASSERT_EQ(Murvo({"export", "--formula-guard", "--source", "en.txt", "de.txt", "out.csv"}).exitCode, 0);
    // Reads the file back with another CSV parser. Index 2 is the row of B, because the heading is
    // row 0, and its cell has the apostrophe in front.
    const Outcome cells =
        Run("python3 -c \"import csv; print(list(csv.reader(open('out.csv', "
            "encoding='utf-8-sig', newline='')))[2])\"");
    EXPECT_EQ(cells.out, "['B', 'Beta', \"'=B1\"]\n");
    // The option is needed on the way in as well, where it takes the apostrophe off again.
    ASSERT_EQ(Murvo({"import", "--formula-guard", "--into", "en.txt", "out.csv", "again.txt"}).exitCode, 0);
    EXPECT_EQ(Bytes("again.txt"), Bytes("de.txt"));
}

// A tag typed nearly right stays as typed, named on import and by the check.
TEST_F(ExchangeCliTest, TextThatReadsAsATagButIsNoneIsNamed) {
    test::WriteBytes(folder / "en.txt", "A\r\nB\r\n~3Red\r\nGreen\r\n");
    // The tag is <TextColor3>, and the translation has it in lower case. It does not become ~3 but
    // stays in the text, so the import succeeds and warns, and check lists the same spelling
    // later.
    test::WriteBytes(folder / "de.csv",
                     "ID,Source,Target\r\nA,<TextColor3>Red,<textcolor3>Rot\r\nB,Green,Gr\xC3\xBCn\r\n");
    const Outcome imported = Murvo({"import", "--into", "en.txt", "de.csv", "de.txt"});
    EXPECT_EQ(imported.exitCode, 0);
    EXPECT_EQ(imported.err.rfind("murvo: warning: entry 1 (ID \"A\") at line 2: its translation holds <textcolor3>, "
                                 "which is not a tag; it is imported as typed.\n",
                                 0),
              0u)
        << imported.err;
    EXPECT_EQ(Bytes("de.txt"), "A\r\nB\r\n<textcolor3>Rot\r\nGr\xFCn\r\n");
    const Outcome checked = Murvo({"check", "en.txt", "de.txt"});
    EXPECT_NE(checked.out.find("Warnings:\nA: tag text that is not a tag: <textcolor3>\n"), std::string::npos)
        << checked.out;
}

// Every write is checked: under a file size limit an export exits 3 and the old file stays, with
// nothing left beside it; so does one to standard output.
TEST_F(ExchangeCliTest, AnExportCutShortByAFileSizeLimitKeepsTheOldFile) {
    // The texts alone make 200,000 bytes, so the output passes the limit of 100 blocks in each
    // format, whether a block is 512 or 1024 bytes.
    test::Entries entries;
    for (int i = 0; i < 2000; ++i) entries.push_back({"ID" + std::to_string(i), std::string(100, 'x')});
    WriteGameFile("en.bin", entries);
    for (const std::string out : {"out.po", "out.csv", "out.tsv", "out.xlf"}) {
        SCOPED_TRACE(out);
        test::WriteBytes(folder / out, "old");
        const Outcome cut = Run("ulimit -f 100; " + test::ShellQuoted(MURVO_EXE) + " export en.bin " + out);
        EXPECT_EQ(cut.exitCode, 3);
        EXPECT_EQ(cut.err.rfind("murvo: Cannot write " + out + ": ", 0), 0u) << cut.err;
        EXPECT_EQ(Bytes(out), "old");
        // From the fourth character on, out.po gives "po", the name that --format needs because
        // "-" has no extension. The shell sends standard output to a file, so the same size limit
        // applies to it.
        const Outcome piped = Run("ulimit -f 100; " + test::ShellQuoted(MURVO_EXE) + " export --format " +
                                  out.substr(4) + " en.bin - > piped");
        EXPECT_EQ(piped.exitCode, 3) << piped.err;
    }
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& each : test::fs::directory_iterator(folder.Path())) ++files;
    // One input, four outputs and the redirected file make 6. A temporary file left beside an
    // output would raise the count.
    EXPECT_EQ(files, 6u) << "en.bin, the four outputs and piped";
}

// Errors always matter for the exit code, warnings only with --strict. A lost its colour code,
// which is an error; B grew from 2 to 10 characters, 5 times against a limit of 2, and D is extra,
// which are warnings.
TEST_F(ExchangeCliTest, CheckExitsWithFourOnErrorsAndOnWarningsWhenStrict) {
    WriteGameFile("en.bin", {{"A", "~1Red"}, {"B", "Hi"}, {"C", "c"}});
    WriteGameFile("de.bin", {{"A", "Rot"}, {"B", "Hallo Welt"}, {"C", "c"}, {"D", "d"}});
    const Outcome checked = Murvo({"check", "--max-growth", "2", "en.bin", "de.bin"});
    EXPECT_EQ(checked.exitCode, 4);
    EXPECT_EQ(checked.out,
              "Errors:\nA: colour codes differ: ~1 in the source, none in the translation\n"
              "Warnings:\nB: translation 5 times as long as its source (limit 2)\nD: not in the source\n"
              "1 error, 2 warnings; 3 entries in the source, 4 in the translation\n");

    // With the colour code back and D gone, just the growth of B remains, so the same pair of
    // tables gives 0, and 4 with --strict.
    WriteGameFile("de.bin", {{"A", "~1Rot"}, {"B", "Hallo Welt"}, {"C", "c"}});
    EXPECT_EQ(Murvo({"check", "--max-growth", "2", "en.bin", "de.bin"}).exitCode, 0);
    EXPECT_EQ(Murvo({"check", "--strict", "--max-growth", "2", "en.bin", "de.bin"}).exitCode, 4);
    // Without --max-growth the length is not held against the translation here.
    EXPECT_EQ(Murvo({"check", "en.bin", "de.bin"}).exitCode, 0);

    const Outcome json = Murvo({"check", "--json", "--max-growth", "2", "en.bin", "de.bin"});
    EXPECT_EQ(json.exitCode, 0);
    test::WriteBytes(folder / "check.json", json.out);
    // Python's parser proves that the output is valid JSON. The entry number counts from 1, so B
    // is entry 2.
    const Outcome parsed = Run(
        "python3 -c 'import json; r = json.load(open(\"check.json\")); "
        "print(r[\"errorCount\"], r[\"warningCount\"], r[\"warnings\"][0][\"id\"], r[\"warnings\"][0][\"entry\"])'");
    EXPECT_EQ(parsed.out, "0 1 B 2\n") << json.out;
}

// The share counts the source's entries whose translation is not empty and differs (A and D;
// B is a copy, C empty, E missing); each kind of problem is counted.
TEST_F(ExchangeCliTest, StatsTellsTheTranslatedShareAndTheProblemsOfEachKind) {
    // The second A in the source has no partner, as the translation has a single A, and so it is
    // missing together with E: 2. It also makes A the one duplicate ID. D has one ^ on each side,
    // so that count does not differ.
    WriteGameFile("en.bin", {{"A", "~1Red"}, {"B", "Hi"}, {"C", "c"}, {"D", "d^"}, {"E", "e"}, {"A", "again"}});
    WriteGameFile("de.bin", {{"A", "Rot"}, {"B", "Hi"}, {"C", ""}, {"D", "dd^"}, {"X", "x"}});
    const Outcome stats = Murvo({"stats", "en.bin", "de.bin"});
    EXPECT_EQ(stats.exitCode, 0) << stats.err;
    EXPECT_EQ(stats.out,
              "2 of 6 translated (33.3%)\n"
              "missing from the translation: 2\n"
              "not in the source: 1\n"
              "duplicate ID: 1\n"
              "empty translation of a non-empty source: 1\n"
              "colour codes differ: 1\n"
              "^ count differs: 0\n"
              "line feed count differs: 0\n"
              "tag text left unconverted: 0\n"
              "tag text that is not a tag: 0\n"
              "~ not followed by a colour digit 1-9: 0\n");
    // D grows from 2 to 3 characters, a factor of 1.5 and just past 1.4. No other translation here
    // is longer than its source.
    const Outcome growth = Murvo({"stats", "--max-growth", "1.4", "en.bin", "de.bin"});
    EXPECT_NE(growth.out.find("\ntranslation grown past the limit: 1\n"), std::string::npos) << growth.out;

    // A missing argument is a usage error and gives 1; a file that cannot be read gives 2.
    EXPECT_EQ(Murvo({"stats", "en.bin"}).exitCode, 1);
    EXPECT_EQ(Murvo({"stats", "en.bin", "missing.bin"}).exitCode, 2);
    const Outcome help = Murvo({"stats", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("murvo stats [--max-growth F] [--checks LIST]"), std::string::npos) << help.out;
    // The texts are read in the code page named, as by the other commands.
    EXPECT_NE(help.out.find("--codepage NAME"), std::string::npos) << help.out;
    // The texts are plain ASCII, which the Windows code pages share, so the result must not change
    // with the code page.
    EXPECT_EQ(Murvo({"stats", "--codepage", "windows-1251", "en.bin", "de.bin"}).out, stats.out);
    EXPECT_EQ(Murvo({"stats", "--codepage", "klingon", "en.bin", "de.bin"}).exitCode, 1);
}

TEST_F(ExchangeCliTest, DiffIsQuietAboutEqualTables) {
    WriteGameFile("old.bin", kEnglish);
    // The summary line is printed even when there is nothing to list, and the exit code is 0, not
    // the 4 that differences give.
    const Outcome same = Murvo({"diff", "old.bin", "old.bin"});
    EXPECT_EQ(same.exitCode, 0);
    EXPECT_EQ(same.out, "0 added, 0 removed, 0 changed\n");
}

TEST_F(ExchangeCliTest, UsageErrorsExitWithOne) {
    // A sound input, so the cases that name it can fail only for their arguments.
    WriteGameFile("en.bin", kEnglish);
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"export", "en.bin", "out.doc"}, "cannot tell the exchange format of out.doc from its name; give --format"},
        {{"export", "--format", "xml", "en.bin", "out"}, "--format takes po, pot, csv, tsv, xlf or xliff, not xml"},
        {{"import", "in.po", "out.dat"},
         "cannot tell the format of out.dat from its name; a table is a .bin or .txt file"},
        {{"check", "en.bin"}, "check takes SOURCE and TARGET"},
        {{"check", "--max-growth", "much", "en.bin", "en.bin"}, "--max-growth takes a number greater than 0, not much"},
        {{"diff", "--fuzzy", "en.bin", "en.bin"}, "unknown option --fuzzy for diff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const Outcome run = Murvo(c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        // The message has to be the first line of standard error; anything after it is left open.
        EXPECT_EQ(run.err.rfind("murvo: " + c.message + "\n", 0), 0u) << run.err;
    }
    const Outcome codePage = Murvo({"diff", "--codepage", "klingon", "en.bin", "en.bin"});
    EXPECT_EQ(codePage.exitCode, 1);
    EXPECT_EQ(codePage.err.rfind("murvo: Unknown code page \"klingon\"; the code pages are windows-1250, ", 0), 0u);
    for (const std::string command : {"export", "import", "check", "diff", "stats"}) {
        const Outcome help = Murvo({command, "--help"});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_EQ(help.out.rfind("Usage:\n  murvo " + command + " ", 0), 0u) << help.out;
        EXPECT_NE(help.out.find("--codepage NAME"), std::string::npos);
    }
}

// A PO file that comes through a FIFO is read once, by our reader or, for a file it leaves to
// libgettextpo (here one in Latin-1), from a copy of its bytes.
TEST_F(ExchangeCliTest, APoFileIsReadFromAFifo) {
    WriteGameFile("MurvoEnglish.bin", kEnglish);
    ASSERT_EQ(Murvo({"export", "--language", "de", "MurvoEnglish.bin", "de.po"}).exitCode, 0);
    std::string latin = Bytes("de.po");
    // The texts are ASCII and read the same in both encodings, so only the charset in the header
    // changes, and with it the reader that takes the file.
    latin.replace(latin.find("charset=UTF-8"), 13, "charset=ISO-8859-1");
    test::WriteBytes(folder / "latin.po", latin);
    for (const std::string file : {"de.po", "latin.po"}) {
        SCOPED_TRACE(file);
        // A new FIFO for each file, so nothing of the previous round can be in it.
        ASSERT_EQ(Run("rm -f in.po && mkfifo in.po").exitCode, 0);
        // The writer runs in the background, because opening a FIFO waits for its other end. It
        // sends the bytes once and is gone, so a reader that opened the path a second time would
        // find no more data.
        const Outcome imported = Run("(cat " + file + " > in.po &) && " + test::ShellQuoted(MURVO_EXE) +
                                     " import --into MurvoEnglish.bin in.po out.bin");
        ASSERT_EQ(imported.exitCode, 0) << imported.err;
        EXPECT_EQ(Bytes("out.bin"), Bytes("MurvoEnglish.bin"));
    }
}

// A text gettext cannot read back is a format error, told before anything is written.
TEST_F(ExchangeCliTest, APoExportRefusesTheByte0x04) {
    // The first entry is fine, so the message has to find the second one and name it.
    WriteGameFile("MurvoEnglish.bin", {{"FINE", "ok"}, {"EOT", "end\x04of text"}});
    test::WriteBytes(folder / "en.po", "old\n");
    const Outcome exported = Murvo({"export", "MurvoEnglish.bin", "en.po"});
    EXPECT_EQ(exported.exitCode, 2);
    EXPECT_EQ(exported.err,
              "murvo: Cannot write en.po: entry 2 (ID \"EOT\"): its source text holds the byte 0x04, which a PO "
              "file cannot hold; export it as XLIFF, CSV or TSV.\n");
    EXPECT_EQ(Bytes("en.po"), "old\n");
    // CSV has no such restriction, and the same table goes out.
    EXPECT_EQ(Murvo({"export", "MurvoEnglish.bin", "en.csv"}).exitCode, 0);
}

// A PO export that cannot be written whole fails with exit 3 and keeps the old file; one that
// is killed leaves nothing in the temporary folder, and the next export clears what it left.
TEST_F(ExchangeCliTest, APoExportIsWrittenWholeOrNotAtAll) {
    test::Entries entries;
    // 100,000 entries make the export long enough to pass the size limit and to be interrupted
    // while it runs.
    for (int i = 0; i < 100000; ++i) entries.push_back({"ID_" + std::to_string(i), "Some text " + std::to_string(i)});
    WriteGameFile("MurvoEnglish.bin", entries);
    test::WriteBytes(folder / "en.po", "old\n");
    const test::TempFolder temporary;
    const std::string tmpdir = "TMPDIR=" + test::ShellQuoted(temporary.Path().string()) + " ";
    const std::string exportCommand = tmpdir + test::ShellQuoted(MURVO_EXE) + " export MurvoEnglish.bin en.po";
    // An ignored signal stays ignored in the programs a shell starts. Passing the limit therefore
    // gives murvo a write error, "File too large", and does not end it.
    const Outcome limited = Run("trap '' XFSZ; ulimit -f 64; " + exportCommand);
    EXPECT_EQ(limited.exitCode, 3);
    EXPECT_EQ(limited.err, "murvo: Cannot write en.po: File too large.\n");
    EXPECT_EQ(Bytes("en.po"), "old\n");

    // Three delays, so that the kill can come at different stages of the export.
    for (const char* delay : {"0.02", "0.1", "0.3"}) {
        SCOPED_TRACE(delay);
        // wait returns the status of the background export: 137, which is 128 + 9, when the kill
        // came in time, or 0 when the export had already ended. Both are accepted, as the speed of
        // the machine decides.
        const Outcome killed = Run("(" + exportCommand + " & sleep " + delay + "; kill -9 $! 2>/dev/null; wait $!)");
        EXPECT_TRUE(killed.exitCode == 128 + 9 || killed.exitCode == 0) << killed.err;
        // Nothing may remain in the temporary folder even though a killed process cannot clean up
        // after itself.
        EXPECT_EQ(test::NamesIn(temporary.Path()), std::vector<std::string>{});
    }
    ASSERT_EQ(Run(exportCommand).exitCode, 0);
    // A killed export may have left a file beside its target. After one complete export only the
    // input and the output are there.
    EXPECT_EQ(test::NamesIn(folder.Path()), (std::vector<std::string>{"MurvoEnglish.bin", "en.po"}));
}

// A PO file our reader gives up on only at its last message (a numeric escape) is read by the
// library from the start: the import into the table takes each translation once, from the
// file's path or from standard input.
TEST_F(ExchangeCliTest, AnImportLeftToTheLibraryLateTakesEachTranslationOnce) {
    test::WriteBytes(folder / "en.txt", "A\r\nB\r\nC\r\nalpha\r\nbeta\r\ngamma\r\n");
    // The last msgstr begins with an octal escape, \107, which is the letter G. By then two
    // messages have been read, and these are the ones that could be applied or counted twice.
    test::WriteBytes(folder / "de.po",
                     "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                     "msgctxt \"A\"\nmsgid \"alpha\"\nmsgstr \"Alpha \xC3\xA4\"\n\n"
                     "msgctxt \"B\"\nmsgid \"beta\"\nmsgstr \"Beta\"\n\n"
                     "msgctxt \"C\"\nmsgid \"gamma\"\nmsgstr \"\\107amma\"\n");
    for (const std::string import :
         {" import --into en.txt de.po out.txt", " import --into en.txt --format po - out.txt <de.po"}) {
        SCOPED_TRACE(import);
        const Outcome imported = Run(test::ShellQuoted(MURVO_EXE) + import);
        EXPECT_EQ(imported.exitCode, 0) << imported.err;
        EXPECT_EQ(Bytes("out.txt"), "A\r\nB\r\nC\r\nAlpha \xE4\r\nBeta\r\nGamma\r\n");
        // A count of 5 would mean that A and B had been taken by both readers.
        EXPECT_NE(imported.err.find(": 3 translated, 0 untranslated"), std::string::npos) << imported.err;
    }
}

// A PO file our reader leaves to libgettextpo (here Latin-1), which holds it whole: the library
// running out of memory exits 2 with "Not enough memory", read from its path or from standard
// input, with nothing left in the temporary folder; the same file in UTF-8, which our reader
// takes a block at a time, comes in under the same limit.
TEST_F(ExchangeCliTest, ALibraryOutOfMemoryExitsTwoAndLeavesNoSpool) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit here allows";
#endif
    // Writes the same 400,000 messages in both encodings. They differ in the charset line and in
    // the accented letter, which is two bytes in UTF-8 and one in Latin-1.
    for (const bool utf8 : {false, true}) {
        std::string po = std::string("msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=") +
                         (utf8 ? "UTF-8" : "ISO-8859-1") + "\\n\"\n";
        const std::string e = utf8 ? "\xC3\xA9" : "\xE9";
        for (int i = 0; i < 400'000; ++i) {
            const std::string number = std::to_string(i);
            po += "\nmsgctxt \"ID_" + number + "\"\nmsgid \"Caf" + e + " number " + number +
                  " with some words\"\nmsgstr \"Kaff" + e + "e Nummer " + number + " mit Worten\"\n";
        }
        test::WriteBytes(folder / (utf8 ? "utf8.po" : "latin1.po"), po);
    }
    const test::TempFolder temporary;
    // One limit of 200000 KiB for all three imports, so the difference in outcome comes from the
    // way the file is read and not from the memory allowed.
    const std::string limited =
        "ulimit -v 200000; TMPDIR=" + test::ShellQuoted(temporary.Path().string()) + " " + test::ShellQuoted(MURVO_EXE);
    // Standard input has no name to tell the format from, so the second form needs --format.
    for (const std::string import : {" import latin1.po out.txt", " import --format po - out.txt <latin1.po"}) {
        SCOPED_TRACE(import);
        const Outcome starved = Run(limited + import);
        EXPECT_EQ(starved.exitCode, 2);
        EXPECT_EQ(starved.err, "murvo: Not enough memory for import.\n");
        EXPECT_EQ(test::NamesIn(temporary.Path()), std::vector<std::string>{});
        EXPECT_FALSE(test::fs::exists(folder / "out.txt"));
    }
    const Outcome fed = Run(limited + " import utf8.po out.txt");
    EXPECT_EQ(fed.exitCode, 0) << fed.err;
    // Without --into there is no table to compare with, so the summary has no part about unknown
    // entries.
    EXPECT_EQ(fed.err, "murvo: utf8.po: 400000 translated, 0 untranslated, 0 fuzzy (left out).\n");
}

// The diff's lines go out as they are made; a standard output that stops taking them is told.
TEST_F(ExchangeCliTest, ADiffThatCannotBeWrittenExitsThree) {
    if (!test::RunningAsRoot()) GTEST_SKIP() << "making a device node needs root";
    const path full = folder / "full";
    ASSERT_EQ(::mknod(full.c_str(), S_IFCHR | 0600, makedev(1, 7)), 0);
    WriteGameFile("old.bin", kEnglish);
    // One entry is changed and two are missing, so there are lines to write; the diff then ends
    // with 3 for the failed write, not with the 4 for differences.
    WriteGameFile("new.bin", {{"MENU_START", "Los"}});
    // The parentheses tie the redirection to murvo itself, apart from what Run does with the
    // output of the whole command.
    const Outcome diff = Run("(" + test::ShellQuoted(MURVO_EXE) + " diff old.bin new.bin >full)");
    EXPECT_EQ(diff.exitCode, 3);
    EXPECT_EQ(diff.err, "murvo: Cannot write standard output: No space left on device.\n");
}

}  // namespace
}  // namespace murvo
