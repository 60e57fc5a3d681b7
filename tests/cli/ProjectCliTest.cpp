// SPDX-License-Identifier: GPL-3.0-or-later
// A translation project from the command line, as a translator runs it with gettext's programs:
// states and notes out to PO and XLIFF and back, the limits in the check, a project held open.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "LinePairFile.h"
#include "ToolRuns.h"

namespace murvo {
namespace {

using Outcome = test::CommandOutcome;

// Each test starts with its own project, de.murvoproject, over two tables of four entries. The
// tests change it through the program, or by editing exported files as a translator would, and
// then look at what the next command reports. The project's state is kept in the folder between
// the calls.
class ProjectCliTest : public testing::Test {
protected:
    // Leaves standard input alone, so that pipelines can be passed in as they are; Murvo adds its
    // own redirection from /dev/null.
    Outcome Run(const std::string& command) { return test::RunCommandIn(folder.Path(), io, command); }
    Outcome Murvo(const std::vector<std::string>& arguments) {
        std::string command = test::ShellQuoted(MURVO_EXE);
        for (const std::string& argument : arguments) command += " " + test::ShellQuoted(argument);
        // The program gets an empty standard input, so a command that reads it cannot hold up the
        // test.
        return Run(command + " </dev/null");
    }
    void WriteTable(const std::string& name, const test::Entries& entries) {
        test::WriteBytes(folder / name, test::LinePairText(entries));
    }
    std::string Bytes(const std::string& name) { return test::ReadBytes(folder / name); }
    // Stands in for the translator's editor by changing the first place where the text occurs. The
    // search text has to match to the byte, line breaks included; if it is missing, the assertion
    // shows the whole file and nothing is written.
    void Replace(const std::string& name, const std::string& from, const std::string& to) {
        std::string text = Bytes(name);
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from << " not in " << text;
        test::WriteBytes(folder / name, text.replace(at, from.size(), to));
    }

    void SetUp() override {
        test::fs::create_directory(io);
        // Two entries are translated, while PLACE and GREETING have the same text in both tables.
        // That makes two drafts and two untranslated entries, the starting point for the counts in
        // the tests.
        WriteTable(
            "en.txt",
            {{"MENU_START", "Start"}, {"MENU_QUIT", "Quit the game"}, {"PLACE", "Hollowmere"}, {"GREETING", "Hello"}});
        WriteTable("de.txt", {{"MENU_START", "Starten"},
                              {"MENU_QUIT", "Spiel verlassen"},
                              {"PLACE", "Hollowmere"},
                              {"GREETING", "Hello"}});
        const Outcome made =
            Murvo({"project", "new", "de.murvoproject", "--source", "en.txt", "--translation", "de.txt"});
        // A fatal failure in SetUp keeps the test body from running, so no test works on a project
        // that was not made.
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }

    test::TempFolder folder;
    test::TempFolder ioFolder;
    // Needs ioFolder to be constructed already, hence its place below it.
    test::fs::path io = ioFolder / "io";
};

TEST_F(ProjectCliTest, StatesAndNotesGoOutToPoAndComeBack) {
    Outcome stats = Murvo({"stats", "--project", "de.murvoproject"});
    ASSERT_EQ(stats.exitCode, 0) << stats.err;
    // The line breaks on both sides make this the complete line, so a count such as 10 of 4 could
    // not pass as 0 of 4.
    EXPECT_NE(stats.out.find("\n0 of 4 approved, 0 need review, 2 draft, 2 untranslated\n"), std::string::npos)
        << stats.out;

    Outcome exported = Murvo({"export", "--project", "de.murvoproject", "de.po"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    ASSERT_EQ(Run("msgfmt --check -o /dev/null de.po").exitCode, 0);
    // The two drafts are fuzzy in gettext's terms; the untranslated ones have no translation.
    const Outcome fuzzy = Run("msgattrib --only-fuzzy --no-wrap de.po | grep -c '^msgctxt'");
    // The header of a PO file has no msgctxt, so counting those lines counts entries alone:
    // MENU_START and MENU_QUIT.
    EXPECT_EQ(fuzzy.out, "2\n");
    const Outcome untranslated = Run("msgattrib --untranslated de.po | grep -c '^msgctxt'");
    // PLACE and GREETING, whose translations equal their sources and are therefore exported with
    // an empty msgstr.
    EXPECT_EQ(untranslated.out, "2\n");

    // The translator approves MENU_START and PLACE, keeps MENU_QUIT fuzzy with a note.
    Replace("de.po", "#, fuzzy\nmsgctxt \"MENU_START\"", "msgctxt \"MENU_START\"");
    // Approval takes two things here: a filled msgstr and no fuzzy flag. The name stays
    // Hollowmere, so the equal text has to count as a decision and no longer as untranslated.
    Replace("de.po", "msgctxt \"PLACE\"\nmsgid \"Hollowmere\"\nmsgstr \"\"",
            "msgctxt \"PLACE\"\nmsgid \"Hollowmere\"\nmsgstr \"Hollowmere\"");
    Replace("de.po", "#, fuzzy\nmsgctxt \"MENU_QUIT\"",
            "# Too long for the menu?\n# Ask the writer.\n#, fuzzy\nmsgctxt \"MENU_QUIT\"");
    const Outcome imported = Murvo({"import", "--project", "de.murvoproject", "de.po"});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    // The three are the approvals of MENU_START and PLACE and the note on MENU_QUIT; GREETING came
    // back as it went out and is not counted.
    EXPECT_NE(imported.err.find("de.murvoproject: 3 states and notes taken."), std::string::npos) << imported.err;
    stats = Murvo({"stats", "--project", "de.murvoproject"});
    // Two approvals, MENU_QUIT still a draft, and GREETING left without a translation.
    EXPECT_NE(stats.out.find("\n2 of 4 approved, 0 need review, 1 draft, 1 untranslated\n"), std::string::npos)
        << stats.out;
    // The table's bytes are only the translations': nothing of the project goes into it.
    EXPECT_EQ(Bytes("de.txt"), test::LinePairText({{"MENU_START", "Starten"},
                                                   {"MENU_QUIT", "Spiel verlassen"},
                                                   {"PLACE", "Hollowmere"},
                                                   {"GREETING", "Hello"}}));

    // Out again: the note is a translator comment, an approved name that stays the same is a
    // translation, and msgcat reads the file as it stands.
    exported = Murvo({"export", "--project", "de.murvoproject", "again.po"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    const std::string again = Bytes("again.po");
    // Both lines of the note must come back, in order and above the flag, as PO places translator
    // comments first in an entry.
    EXPECT_NE(again.find("# Too long for the menu?\n# Ask the writer.\n#, fuzzy\nmsgctxt \"MENU_QUIT\""),
              std::string::npos)
        << again;
    EXPECT_NE(again.find("msgctxt \"PLACE\"\nmsgid \"Hollowmere\"\nmsgstr \"Hollowmere\""), std::string::npos);
    // The comparison is byte for byte, so the export must already have the layout, wrapping and
    // escapes that msgcat itself would write.
    EXPECT_EQ(Run("msgcat again.po").out, again);
}

TEST_F(ProjectCliTest, ANameKeptAsItsSourceAndMarkedFuzzyGoesOutFuzzy) {
    // PLACE comes back fuzzy, kept as its source: a draft, which goes out fuzzy, not untranslated.
    ASSERT_EQ(Murvo({"export", "--project", "de.murvoproject", "de.po"}).exitCode, 0);
    Replace("de.po", "msgctxt \"PLACE\"\nmsgid \"Hollowmere\"\nmsgstr \"\"",
            "#, fuzzy\nmsgctxt \"PLACE\"\nmsgid \"Hollowmere\"\nmsgstr \"Hollowmere\"");
    ASSERT_EQ(Murvo({"import", "--project", "de.murvoproject", "de.po"}).exitCode, 0);
    ASSERT_EQ(Murvo({"export", "--project", "de.murvoproject", "again.po"}).exitCode, 0);
    EXPECT_NE(Bytes("again.po").find("#, fuzzy\nmsgctxt \"PLACE\"\nmsgid \"Hollowmere\"\nmsgstr \"Hollowmere\""),
              std::string::npos)
        << Bytes("again.po");
    const Outcome fuzzy = Run("msgattrib --only-fuzzy --no-wrap again.po | grep -c '^msgctxt'");
    // PLACE has joined the two drafts from the start. Its text alone cannot tell a draft from an
    // untranslated entry, so the state has to be stored with the project.
    EXPECT_EQ(fuzzy.out, "3\n");
}

TEST_F(ProjectCliTest, XliffCarriesNotesAndStates) {
    ASSERT_EQ(Murvo({"export", "--project", "de.murvoproject", "de.xlf"}).exitCode, 0);
    // The state final stands for an approval, and the note follows its target directly. The
    // indentation is part of the text, because the same string is looked for in the second export.
    Replace("de.xlf", "<target state=\"translated\">Starten</target>",
            "<target state=\"final\">Starten</target>\n        <note>Fits the button.</note>");
    Replace("de.xlf", "<target state=\"translated\">Spiel verlassen</target>",
            "<target state=\"needs-review-translation\">Spiel verlassen</target>");
    // Makes sure that the edits above left well-formed XML, so that a failing import is not blamed
    // on the test's own changes.
    ASSERT_EQ(Run("xmllint --noout de.xlf").exitCode, 0);
    const Outcome imported = Murvo({"import", "--project", "de.murvoproject", "de.xlf"});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    ASSERT_EQ(Murvo({"export", "--project", "de.murvoproject", "again.xlf"}).exitCode, 0);
    const std::string again = Bytes("again.xlf");
    EXPECT_NE(again.find("<target state=\"final\">Starten</target>\n        <note>Fits the button.</note>"),
              std::string::npos)
        << again;
    EXPECT_NE(again.find("<target state=\"needs-review-translation\">Spiel verlassen</target>"), std::string::npos);
    // The entries nobody touched go out with an empty target and a state of their own.
    EXPECT_NE(again.find("<target state=\"needs-translation\"></target>"), std::string::npos);
}

TEST_F(ProjectCliTest, TheCheckHoldsTheProjectsLimits) {
    // The pattern covers both menu entries. Murvo quotes it, so the shell does not expand the star
    // into file names.
    ASSERT_EQ(Murvo({"project", "limit", "de.murvoproject", "MENU_*", "--bytes", "10", "--lines", "1"}).exitCode, 0);
    ASSERT_EQ(Murvo({"project", "limit", "de.murvoproject", "GREET*", "--pixels", "100", "--font", "DejaVu Sans",
                     "--size", "10"})
                  .exitCode,
              0);
    Outcome check = Murvo({"check", "--project", "de.murvoproject"});
    EXPECT_EQ(check.exitCode, 4);
    // "Spiel verlassen" has 15 bytes against the 10 allowed, while "Starten" with 7 fits. An
    // exceeded limit is an error and not a warning, which is why the exit code is 4 without
    // --strict.
    EXPECT_EQ(check.out,
              "Errors:\nMENU_QUIT: 15 of 10 bytes\n1 error, 0 warnings; 4 entries in the source, 4 in the "
              "translation\n");
    // The limit on GREET* cannot be measured here, so it gives this notice on standard error and
    // leaves the counts alone.
    EXPECT_EQ(check.err, "murvo: warning: limits in pixels are measured in the editor, which knows the fonts.\n");
    // In JSON the entry number counts from 1: MENU_QUIT is the second entry of the table.
    const Outcome json = Murvo({"check", "--project", "de.murvoproject", "--json"});
    EXPECT_NE(json.out.find("{\"id\": \"MENU_QUIT\", \"problem\": \"15 of 10 bytes\", \"entry\": 2}"),
              std::string::npos)
        << json.out;
    // Removing the pattern's figures removes the limit.
    ASSERT_EQ(Murvo({"project", "limit", "de.murvoproject", "MENU_*"}).exitCode, 0);
    // The limit in pixels is still in place at this point, and it does not make the check fail.
    EXPECT_EQ(Murvo({"check", "--project", "de.murvoproject"}).exitCode, 0);
    const Outcome bad = Murvo({"project", "limit", "de.murvoproject", "X", "--bytes", "lots"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("--bytes takes a whole number greater than 0, not lots"), std::string::npos);
}

TEST_F(ProjectCliTest, ASourceChangedOutsideSendsItsApprovalBackToReview) {
    ASSERT_EQ(Murvo({"export", "--project", "de.murvoproject", "de.po"}).exitCode, 0);
    Replace("de.po", "#, fuzzy\nmsgctxt \"MENU_START\"", "msgctxt \"MENU_START\"");
    ASSERT_EQ(Murvo({"import", "--project", "de.murvoproject", "de.po"}).exitCode, 0);
    // MENU_START gets a new source text after its approval, and PLACE disappears, so the project
    // now has three entries.
    WriteTable("en.txt", {{"MENU_START", "Start a new game"}, {"MENU_QUIT", "Quit the game"}, {"GREETING", "Hello"}});
    const Outcome stats = Murvo({"stats", "--project", "de.murvoproject"});
    EXPECT_NE(stats.err.find("de.murvoproject: 1 approved entries need review again: their source text changed."),
              std::string::npos)
        << stats.err;
    // MENU_START moved from approved to review, MENU_QUIT is still a draft and GREETING
    // untranslated. The wording follows the number: "1 needs" here, "0 need" elsewhere.
    EXPECT_NE(stats.out.find("\n0 of 3 approved, 1 needs review, 1 draft, 1 untranslated\n"), std::string::npos)
        << stats.out;
}

TEST_F(ProjectCliTest, AProjectHeldOpenIsNotWrittenButCanBeRead) {
    // A second process is needed to hold the project while this one runs murvo against it. The
    // child must not return into the test framework, so each way out of its branch is an exec or
    // _exit.
    const pid_t holder = ::fork();
    if (holder == 0) {
        // Holds the project until killed; its standard input never ends.
        int never[2];
        // The child keeps the writing end open itself and writes nothing to it, so a read from its
        // standard input waits instead of meeting the end.
        if (::pipe(never) != 0) ::_exit(1);
        ::dup2(never[0], 0);
        const std::string file = (folder / "de.murvoproject").string();
        ::execl(MURVO_STATE_WRITER, MURVO_STATE_WRITER, "hold", file.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Until the holder has it, a write may still get through: wait for the refusal.
    Outcome imported;
    // At most 200 tries with a pause of 10 milliseconds, so about two seconds of waiting plus the
    // time the commands take. If the refusal never comes, the loop ends and the checks below fail.
    for (int tries = 0; tries < 200; ++tries) {
        // Exporting just reads the project, so it has to succeed both before and after the holder
        // has taken it.
        ASSERT_EQ(Murvo({"export", "--project", "de.murvoproject", "de.po"}).exitCode, 0);
        imported = Murvo({"import", "--project", "de.murvoproject", "de.po"});
        if (imported.exitCode != 0) break;
        ::usleep(10000);
    }
    EXPECT_EQ(imported.exitCode, 2);
    EXPECT_NE(imported.err.find("de.murvoproject is open in another MurvoEdit or murvo: close it there first."),
              std::string::npos)
        << imported.err;
    // The holder is still running here: reading goes on while writing is refused.
    EXPECT_EQ(Murvo({"stats", "--project", "de.murvoproject"}).exitCode, 0);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // waitpid has confirmed the holder's end, so the project is free again. Being killed, the
    // holder had no chance to tidy up, and that must not block the next write.
    EXPECT_EQ(Murvo({"import", "--project", "de.murvoproject", "de.po"}).exitCode, 0);
}

TEST_F(ProjectCliTest, UsageMistakesAreNamed) {
    // Tables named beside --project would contradict the ones the project already knows, so the
    // commands refuse them instead of choosing.
    EXPECT_NE(Murvo({"stats", "--project", "de.murvoproject", "en.txt"}).err.find("stats --project takes no tables"),
              std::string::npos);
    EXPECT_NE(Murvo({"export", "--project", "de.murvoproject", "--source", "en.txt", "x.po"})
                  .err.find("export takes its tables from --project"),
              std::string::npos);
    // A project that is not there counts as unreadable input, with exit code 2, and not as misuse.
    const Outcome missing = Murvo({"stats", "--project", "nothing.murvoproject"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("Cannot open nothing.murvoproject"), std::string::npos) << missing.err;
    EXPECT_NE(
        Murvo({"project", "new", "x.murvoproject", "--source", "en.txt"}).err.find("needs --source and --translation"),
        std::string::npos);
}

}  // namespace
}  // namespace murvo
