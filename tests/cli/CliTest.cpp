// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "FileHandling.h"
#include "FileTestSupport.h"
#include "GameTableFile.h"
#include "LinePairFile.h"
#include "Markup.h"
#include "ProjectInfo.h"

#ifdef __unix__
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#endif

namespace murvo {
namespace {

using namespace std::string_literals;
using test::GameBytes;
using test::fs::path;

// The folder of the reference files, set by the build. Murvo() changes into the test's folder
// before murvo starts, and tests pass paths built from this as arguments, so it has to be
// absolute; a relative one would be looked up in the temporary folder.
const std::string kData = MURVO_TEST_DATA;

// Wraps a word in single quotes, inside which a POSIX shell expands nothing. A single quote cannot
// stand there itself, so each one closes the quotes, adds an escaped quote and opens them again:
// it's becomes 'it'\''s'. An empty word becomes '' and still counts as an argument.
std::string Quoted(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? "'\\''"s : std::string(1, c);
    return quoted + "'";
}

// What one run left behind. The out field is read from the fixture's own stdout file, so it stays
// empty when Shell::stdoutTo sends the output elsewhere.
struct Outcome {
    int exitCode;
    std::string out;
    std::string err;
};

// How the shell starts murvo: what runs first in the test's folder, where standard output goes,
// and whether standard input is a pipe rather than a file.
struct Shell {
    // Pasted unquoted between "cd folder && " and the rest of the command, so it is shell code and
    // has to bring its own separator, as in "ulimit -f 64 && ".
    std::string before;
    // A path, quoted by Murvo(); empty means the fixture's stdout file.
    std::string stdoutTo;
    bool pipedInput = false;
};

// Runs murvo in the test's folder, so that relative names land there.
class CliTest : public testing::Test {
protected:
    // Builds one shell command line, runs it to its end and collects the exit code and both
    // streams from files. The arguments are quoted one by one, so spaces, quotes and empty strings
    // reach murvo unchanged.
    Outcome Murvo(const std::vector<std::string>& arguments, const std::string& input = "", const Shell& shell = {}) {
        // This path is quoted here already, while the one for standard output is quoted only when
        // the command is put together; quoting either twice would name another file.
        const std::string in = Quoted((work / "stdin").string());
        const std::string out = shell.stdoutTo.empty() ? (work / "stdout").string() : shell.stdoutTo;
        test::WriteBytes(work / "stdin", input);
        // Emptied before each run, because a run with stdoutTo set does not touch this file, and
        // the text of an earlier run would otherwise be read as its output.
        test::WriteBytes(work / "stdout", "");
        std::string command = "cd " + Quoted(folder.Path().string()) + " && " + shell.before;
        // With a pipe, the status of the whole command is that of its last part, which is murvo
        // and not cat.
        if (shell.pipedInput) command += "cat " + in + " | ";
        command += Quoted(MURVO_EXE);
        for (const std::string& argument : arguments) command += " " + Quoted(argument);
        if (!shell.pipedInput) command += " <" + in;
        command += " >" + Quoted(out) + " 2>" + Quoted((work / "stderr").string());
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not the exit code itself: on Linux an exit with 3
        // arrives as 768, and WEXITSTATUS takes the 3 out of it.
        return {WEXITSTATUS(status), test::ReadBytes(work / "stdout"), test::ReadBytes(work / "stderr")};
    }

    // Has to come before the first Murvo() call, which writes its stdin file into this folder.
    void SetUp() override { test::fs::create_directory(work); }

    // The folder murvo runs in. The harness keeps its own files in the other one, so
    // folder.Names() lists just what a test or murvo put there, and a stray temporary file shows
    // up.
    test::TempFolder folder;
    test::TempFolder workFolder;
    // Initialised from workFolder, so it has to be declared after it.
    path work = workFolder / "io";
};

// The game file expected for a line-pair text, made in-process with the reader, the table and the
// writer instead of the command. Its bytes hold the table and nothing after it, which is why it
// also serves as the form that a file with trailing bytes is reduced to.
std::string CanonicalGameFile(const std::string& text) {
    LinePairReader reader(text);
    StringTable table;
    // The text lists all IDs before the first Value, and the reader hands them out in that order.
    // One loop taking an ID and a Value in turn would read IDs as Values, so the rows are made
    // first and filled afterwards.
    for (std::uint32_t row = 0; row < reader.EntryCount(); ++row)
        table.InsertItem(static_cast<int>(row), reader.NextId());
    for (std::uint32_t row = 0; row < reader.EntryCount(); ++row)
        table.SetItemText(static_cast<int>(row), 1, reader.NextValue());
    std::ostringstream out;
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot be used in
    // a function that returns a string.
    EXPECT_TRUE(WriteGameTable(out, table, reader.EntryCount(), "expected").ok());
    return out.str();
}

// Checks the command against two independent answers: the text FileHandling leaves in its work
// file and the stored reference text. If the loader and the command went wrong in the same way,
// the second comparison would still tell.
TEST_F(CliTest, ConvertsAGameFileIntoWhatTheEditorsLoadWrites) {
    // The capitals here and in edges.Txt show that the format is told from the extension whatever
    // its case.
    test::fs::copy_file(kData + "/MurvoEdges.bin", folder / "EDGES.BIN");
    FileHandling files;
    files.m_strWorkFile = (work / "temp.txt").string();
    ASSERT_TRUE(files.LoadBin(kData + "/MurvoEdges.bin").ok());

    const Outcome run = Murvo({"convert", "EDGES.BIN", "edges.Txt"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The whole of standard error is compared, so the trailing bytes have to be warned of, with
    // their count, and nothing else may be said. The exit code stays 0 all the same.
    EXPECT_EQ(run.err, "murvo: warning: EDGES.BIN: 26 bytes after the Value block are not part of the table.\n");
    EXPECT_EQ(test::ReadBytes(folder / "edges.Txt"), test::ReadBytes(files.m_strWorkFile));
    EXPECT_EQ(test::ReadBytes(folder / "edges.Txt"), test::ReadBytes(kData + "/MurvoEdges.txt"));
}

// Goes from text to game file and back, then repeats the first step through standard input and
// output. The way back has to give the sample byte for byte, so the conversion may not normalise
// line ends or drop anything.
TEST_F(CliTest, ConvertsTextIntoTheCanonicalGameFileAndBack) {
    const std::string sample = test::ReadBytes(MURVO_SAMPLE_TEXT);
    test::WriteBytes(folder / "sample.txt", sample);
    ASSERT_EQ(Murvo({"convert", "sample.txt", "MurvoSample.bin"}).exitCode, 0);
    EXPECT_EQ(test::ReadBytes(folder / "MurvoSample.bin"), CanonicalGameFile(sample));
    ASSERT_EQ(Murvo({"convert", "MurvoSample.bin", "again.txt"}).exitCode, 0);
    EXPECT_EQ(test::ReadBytes(folder / "again.txt"), sample);

    // Standard input and output, with the formats named.
    const Outcome piped = Murvo({"convert", "--from", "txt", "-", "--to", "bin", "-"}, sample);
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.out, CanonicalGameFile(sample));
    // From game file to game file: the input is read into a table and written anew. Only the
    // output needs its format named, because "-" has no extension.
    const Outcome normalised = Murvo({"convert", "--to", "bin", "MurvoSample.bin", "-"});
    EXPECT_EQ(normalised.out, CanonicalGameFile(sample));
}

// A table of refusals. Exit 1 stands for a wrong command line, 2 for an input that cannot be read
// or held by the output's format, and 3 for an output that cannot be written. In each case
// standard output stays empty and the folder is as it was.
TEST_F(CliTest, FailuresExitByKindNameTheFileAndLeaveNoOutput) {
    // The second entry's ID offset is 9 while the ID block has just 4 bytes ("A", NUL, "B", NUL),
    // so it points past the end.
    test::WriteBytes(folder / "MurvoDamaged.bin", GameBytes::Consistent({{0, 0}, {9, 0}}, "A\0B\0"s, "\0\0"s).Bytes());
    // A sound game file whose Value has a CR inside. It can be loaded but not written as line-pair
    // text, where a CR would read as a line end.
    test::WriteBytes(folder / "MurvoCr.bin", GameBytes::Consistent({{0, 0}}, "A\0"s, "x\ry\0"s).Bytes());
    test::WriteBytes(folder / "unix.txt", "ID\nValue\n");
    // The s suffix keeps the bytes after the NUL; a plain literal would be cut off there when it
    // becomes a std::string.
    test::WriteBytes(folder / "nul.txt", "A\0B\r\nvalue\r\n"s);
    test::WriteBytes(folder / "lone-cr.txt", "A\rX\r\nvalue\r\n");
    test::WriteBytes(folder / "existing.txt", "kept");
    // An ordinary file used as a folder in plain/out.txt, in contrast to gone/out.txt, whose
    // folder does not exist.
    test::WriteBytes(folder / "plain", "a file");
    test::fs::copy_file(kData + "/MurvoEdges.bin", folder / "MurvoEdges.bin");
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {{}, 1, "no command"},
        {{"frobnicate"}, 1, "unknown command frobnicate"},
        {{"convert", "MurvoEdges.bin"}, 1, "IN and OUT"},
        {{"convert", "MurvoEdges.bin", "out.dat"}, 1, "format of out.dat"},
        {{"convert", "--from", "xml", "MurvoEdges.bin", "out.txt"}, 1, "not xml"},
        {{"convert", "--to"}, 1, "--to needs"},
        {{"tags", "extra"}, 1, "no arguments"},
        {{"convert", "MurvoMissing.bin", "out.txt"}, 2, "MurvoMissing.bin"},
        {{"convert", "MurvoDamaged.bin", "out.txt"}, 2, "MurvoDamaged.bin is not a valid game string table file"},
        {{"convert", "MurvoDamaged.bin", "existing.txt"}, 2, "lies past the end of the ID block"},
        {{"convert", "MurvoCr.bin", "existing.txt"}, 2, "the Value of entry 1 holds a CR byte"},
        {{"convert", "--to", "txt", "MurvoDamaged.bin", "-"}, 2, "MurvoDamaged.bin"},
        {{"convert", "--to", "txt", "MurvoCr.bin", "-"}, 2, "the Value of entry 1 holds a CR byte"},
        {{"convert", "--to", "bin", "nul.txt", "-"}, 2, "entry 1 (ID \"A\\0B\"): its ID holds a NUL byte"},
        {{"convert", "unix.txt", "out.bin"}, 2, "unix.txt: no line ends in CR LF"},
        {{"convert", "nul.txt", "out.bin"}, 2, "entry 1 (ID \"A\\0B\"): its ID holds a NUL byte"},
        {{"convert", "lone-cr.txt", "out.bin"}, 2, "entry 1 (ID \"A\\rX\"): its ID holds a CR byte"},
        {{"convert", "lone-cr.txt", "out.txt"}, 2, "entry 1 (ID \"A\\rX\"): its ID holds a CR byte"},
        {{"convert", "MurvoEdges.bin", "gone/out.txt"}, 3, "gone/out.txt"},
        {{"convert", "MurvoEdges.bin", "plain/out.txt"}, 3, "is not a folder"},
        {{"info", "MurvoMissing.bin"}, 2, "MurvoMissing.bin"},
    };
    // Taken after the inputs are in place, so a partial output or a temporary file left by one of
    // the runs makes the lists differ.
    const std::vector<std::string> before = folder.Names();
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments) shown += argument + " ";
        SCOPED_TRACE(shown);
        const Outcome run = Murvo(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Only a part of the message is looked for, as usage errors and long explanations say more
        // than that.
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // Holds for the cases with "-" as output too: a fault further into the table must be found
        // before the first byte goes out.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(folder.Names(), before);
        EXPECT_EQ(test::ReadBytes(folder / "existing.txt"), "kept");
    }
}

// OUT as a shell's `>` takes it: a link leads to the file it names, which is replaced and the
// link kept; a FIFO and a device get the bytes directly and stay what they are.
TEST_F(CliTest, WritesThroughLinksAndIntoFifosAndDevices) {
    const std::string expected = test::ReadBytes(kData + "/MurvoEdges.txt");
    test::fs::create_directory(folder / "real");
    test::WriteBytes(folder / "real/edges.txt", "old");
    // A relative link target is looked up from the link's own folder, so this leads to
    // folder/real/edges.txt.
    test::fs::create_symlink("real/edges.txt", folder / "link.txt");
    Outcome run = Murvo({"convert", kData + "/MurvoEdges.bin", "link.txt"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(test::ReadBytes(folder / "real/edges.txt"), expected);
    // symlink_status looks at the link itself. With status, which follows it, the answer would be
    // about the target, and a link replaced by a file would go unnoticed.
    EXPECT_TRUE(test::fs::is_symlink(test::fs::symlink_status(folder / "link.txt")));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"link.txt", "real"}));

    const path fifo = folder / "fifo.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string read;
    // Opening a FIFO for reading waits for a writer, and Murvo() does not return before murvo
    // ends. The two therefore need separate threads; in one they would wait for each other.
    std::thread reader([&] { read = test::ReadBytes(fifo); });
    run = Murvo({"convert", kData + "/MurvoEdges.bin", "fifo.txt"});
    // The join has to come before the string is looked at, because the thread is still writing to
    // it until then.
    reader.join();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(read, expected);
    EXPECT_TRUE(test::fs::is_fifo(test::fs::symlink_status(fifo)));

    const path device = folder / "null";
    // Making a device node takes privileges. Without them the test is reported as skipped here,
    // after its link and FIFO checks have already run.
    if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
        GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
    // The name has no extension, so --to has to tell the format.
    run = Murvo({"convert", kData + "/MurvoEdges.bin", "--to", "txt", "null"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(test::fs::is_character_file(test::fs::symlink_status(device)));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"fifo.txt", "link.txt", "null", "real"}));
}

// Past a file size limit the write fails like any other: exit 3, a message, no file left.
TEST_F(CliTest, AFileSizeLimitIsAWriteError) {
    // Each Value is 38 characters, at least one digit and a terminator, so 4000 of them make at
    // least 160,000 bytes. That is past 64 blocks, whether the shell counts 512 or 1024 bytes to a
    // block.
    std::string text;
    for (int i = 0; i < 4000; ++i) text += "id" + std::to_string(i) + "\r\n";
    for (int i = 0; i < 4000; ++i) text += "a value long enough to pass the limit " + std::to_string(i) + "\r\n";
    test::WriteBytes(work / "big.txt", text);
    test::WriteBytes(folder / "MurvoBig.bin", "old");
    // The limit is set in the shell and inherited by murvo. By default the system ends a process
    // that passes it with the signal SIGXFSZ; an exit with 3 and a message needs the write to fail
    // with an error instead.
    const Outcome run =
        Murvo({"convert", (work / "big.txt").string(), "MurvoBig.bin"}, "", Shell{"ulimit -f 64 && ", {}, false});
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_NE(run.err.find("Cannot write MurvoBig.bin: File too large."), std::string::npos) << run.err;
    EXPECT_EQ(test::ReadBytes(folder / "MurvoBig.bin"), "old");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"MurvoBig.bin"});
}

// Three lines make one pair, "A" with the Value "B", and the third has no partner. It is dropped
// with a warning and exit 0, and the output holds only the complete pair.
TEST_F(CliTest, WarnsWhenTheLastLineIsLeftOut) {
    const Outcome run = Murvo({"convert", "--from", "txt", "--to", "txt", "-", "-"}, "A\r\nB\r\nleft out\r\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "A\r\nB\r\n");
    EXPECT_EQ(run.err, "murvo: warning: the last line of standard input has no pair, so it was left out.\n");
}

// The sample is followed by each of the 256 byte values once, so a NUL, a lone CR or a byte above
// 127 that was lost or translated on its way through the streams would show.
TEST_F(CliTest, TagsAndCodesFilterStandardInputByteForByte) {
    std::string bytes = test::ReadBytes(MURVO_SAMPLE_TEXT);
    for (int byte = 0; byte < 256; ++byte) bytes += static_cast<char>(byte);
    const Outcome tagged = Murvo({"tags"}, bytes);
    EXPECT_EQ(tagged.exitCode, 0);
    EXPECT_EQ(tagged.out, CodesToTags(bytes));
    const Outcome coded = Murvo({"codes"}, tagged.out);
    EXPECT_EQ(coded.exitCode, 0);
    // Compared with TagsToCodes of what was fed in, not with the first input, so the test does not
    // claim that the two filters undo each other for any bytes.
    EXPECT_EQ(coded.out, TagsToCodes(tagged.out));
}

// Facts and problems go to standard output; a refusal goes to standard error. Trailing bytes are a
// problem to report and leave the exit code at 0, while a table that cannot be read gives 2.
TEST_F(CliTest, InfoDescribesTheFileAndItsProblems) {
    const Outcome good = Murvo({"info", kData + "/MurvoEdges.bin"});
    EXPECT_EQ(good.exitCode, 0);
    EXPECT_NE(good.out.find("entries: 4\n"), std::string::npos) << good.out;
    EXPECT_NE(good.out.find("ID block: 25 bytes\n"), std::string::npos) << good.out;
    EXPECT_NE(good.out.find("longest ID: 15 bytes, entry 2 (ID \"MENU_START_GAME\")"), std::string::npos) << good.out;
    EXPECT_NE(good.out.find("\nproblem: 26 bytes after the Value block are not part of the table.\n"),
              std::string::npos)
        << good.out;
    EXPECT_EQ(good.err, "");

    // What the header says, and the refusal on standard error.
    test::WriteBytes(folder / "MurvoDamaged.bin", GameBytes::Consistent({{0, 0}}, "A\nB\0"s, "\0"s).Bytes());
    const Outcome damaged = Murvo({"info", "MurvoDamaged.bin"});
    EXPECT_EQ(damaged.exitCode, 2);
    EXPECT_NE(damaged.out.find("entries: 1\n"), std::string::npos) << damaged.out;
    EXPECT_EQ(damaged.out.find("problem"), std::string::npos) << damaged.out;
    EXPECT_NE(damaged.err.find("murvo: MurvoDamaged.bin is not a valid"), std::string::npos) << damaged.err;
}

// Two tables joined into one file read as the first: info names the bytes after its Value
// block, and every road of convert warns of them once.
TEST_F(CliTest, BytesAfterTheValueBlockAreToldAndWarnedOfOnce) {
    // Made from the text, not copied from MurvoEdges.bin, because that file has 26 trailing bytes
    // of its own and would spoil the count.
    const std::string first = CanonicalGameFile(test::ReadBytes(kData + "/MurvoEdges.txt"));
    // The header describes the first copy only, so the whole second copy lies after its Value
    // block and the number told is the size of one copy.
    test::WriteBytes(folder / "MurvoJoined.bin", first + first);
    const std::string told = std::to_string(first.size()) + " bytes after the Value block are not part of the table.";
    const Outcome info = Murvo({"info", "MurvoJoined.bin"});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("\nproblem: " + told + "\n"), std::string::npos) << info.out;
    EXPECT_EQ(info.out.find("problems: none"), std::string::npos) << info.out;
    // The counterpart: the same table alone must be reported without problems.
    test::WriteBytes(folder / "MurvoAlone.bin", first);
    EXPECT_NE(Murvo({"info", "MurvoAlone.bin"}).out.find("\nproblems: none\n"), std::string::npos);

    struct Case {
        std::vector<std::string> arguments;
        bool piped;
        const char* name;
    };
    const Case cases[] = {
        {{"convert", "MurvoJoined.bin", "out.txt"}, false, "MurvoJoined.bin"},
        {{"convert", "MurvoJoined.bin", "MurvoOut.bin"}, false, "MurvoJoined.bin"},
        {{"convert", "--from", "bin", "-", "out.txt"}, true, "standard input"},
        {{"convert", "--from", "bin", "-", "MurvoOut.bin"}, true, "standard input"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back() + (c.piped ? " from a pipe" : ""));
        Shell shell;
        shell.pipedInput = c.piped;
        const Outcome run = Murvo(c.arguments, c.piped ? first + first : std::string(), shell);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // An exact comparison, so a warning given twice fails as much as one left out.
        EXPECT_EQ(run.err, "murvo: warning: " + std::string(c.name) + ": " + told + "\n");
    }
    // Two cases write each output, and the piped ones come last, so these lines look at the files
    // made from standard input.
    EXPECT_EQ(test::ReadBytes(folder / "out.txt"), test::ReadBytes(kData + "/MurvoEdges.txt"));
    EXPECT_EQ(test::ReadBytes(folder / "MurvoOut.bin"), first);
}

// Every entry the table cannot be saved with, every lone CR of an ID line, and a left-out
// line only when one was.
TEST_F(CliTest, InfoNamesEveryProblemOfATextFile) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> problems;
    };
    // In the second case 5 CR LF and 2 lone CRs count as 7 line ends, which makes 3 entries, so
    // the ID lines are "A\rX", "B" and "C\rY". In the third, 4 ended lines and an unended fifth
    // make 2 entries and one line over.
    const Case cases[] = {
        {"sound", "A\r\nB\r\nv\r\nw\r\n", {}},
        {"lone CRs in two ID lines, an odd count, nothing left out",
         "A\rX\r\nB\r\nC\rY\r\nv1\r\nv2\r\n"s,
         {"entry 1 (ID \"A\\rX\"): its ID line holds a lone CR byte, counted as a line end, so every later entry "
          "is shifted; it can be saved neither as text nor as a game file.",
          "entry 3 (ID \"C\\rY\"): its ID line holds a lone CR byte, counted as a line end, so every later entry "
          "is shifted; it can be saved neither as text nor as a game file."}},
        {"NULs in two IDs, a line left out",
         "A\0\r\nB\0\r\nv\r\nw\r\nleft out"s,
         {"entry 1 (ID \"A\\0\"): it cannot be saved as a game file: its ID holds a NUL byte.",
          "entry 2 (ID \"B\\0\"): it cannot be saved as a game file: its ID holds a NUL byte.",
          "the last line of list.txt has no pair, so it was left out."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteBytes(folder / "list.txt", c.text);
        const Outcome run = Murvo({"info", "list.txt"});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
        std::string expected;
        for (const std::string& problem : c.problems) expected += "problem: " + problem + "\n";
        if (c.problems.empty()) expected = "problems: none\n";
        // Takes everything from the first problem line to the end, so an extra line fails as well.
        // If there is none, find gives npos, adding 1 wraps to 0, and the whole output is compared
        // and shown.
        EXPECT_EQ(run.out.substr(run.out.find("\nproblem") + 1), expected) << run.out;
    }
}

// The version text has to match what the library builds, and its first line is checked apart. Each
// command's help must start with its own usage and not be the general help, which "murvo
// --version" would give away.
TEST_F(CliTest, PrintsItsVersionAndHelp) {
    const std::string version = Murvo({"--version"}).out;
    EXPECT_EQ(version, murvo::VersionText("murvo"));
    EXPECT_EQ(version.substr(0, version.find('\n')), "murvo " + std::string(murvo::kVersion));
    for (std::string_view fact : {std::string_view("GPL-3.0-or-later"), murvo::kHomepage, murvo::kMaintainer})
        EXPECT_NE(version.find(fact), std::string::npos) << fact;
    const Outcome help = Murvo({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("murvo convert"), std::string::npos);
    // Its one character beyond ASCII, as the project's languages print it.
    EXPECT_NE(help.out.find("(\"en \u2192 de\")"), std::string::npos);
    for (const std::string command : {"convert", "tags", "codes", "info"}) {
        SCOPED_TRACE(command);
        const Outcome own = Murvo({command, "--help"});
        EXPECT_EQ(own.exitCode, 0);
        EXPECT_EQ(own.out.rfind("Usage:\n  murvo " + command + " ", 0), 0u) << own.out;
        EXPECT_EQ(own.out.find("murvo --version"), std::string::npos) << own.out;
    }
}

// A game file from a pipe or a FIFO, whose size shows only at its end, reads as from a file.
TEST_F(CliTest, ReadsAGameFileFromAPathThatCannotSeek) {
    const std::string edges = test::ReadBytes(kData + "/MurvoEdges.bin");
    const std::string edgesText = test::ReadBytes(kData + "/MurvoEdges.txt");
    test::WriteBytes(work / "MurvoEdges.bin", edges);
    // The first 50 bytes only. The header still announces the full size, so the file ends too
    // early.
    test::WriteBytes(work / "MurvoShort.bin", edges.substr(0, 50));
    // Gives the shell code that makes a fresh FIFO and fills it in the background, where cat waits
    // until murvo opens the other end. The timeout ends the writer if that never happens. The path
    // is quoted once for the inner shell and the whole inner command again for the outer one.
    const auto fromFifo = [&](const char* source) {
        return Shell{"rm -f fifo && mkfifo fifo && (timeout 20 sh -c " +
                         Quoted("cat " + Quoted((work / source).string()) + " > fifo") + " &) && ",
                     {},
                     false};
    };
    // The name "fifo" has no extension, so --from has to name the format.
    const Outcome fifo = Murvo({"convert", "--from", "bin", "fifo", "fifo.txt"}, "", fromFifo("MurvoEdges.bin"));
    EXPECT_EQ(fifo.exitCode, 0) << fifo.err;
    EXPECT_EQ(test::ReadBytes(folder / "fifo.txt"), edgesText);
    test::WriteBytes(work / "edges.txt", edgesText);
    const Outcome textFifo = Murvo({"convert", "--from", "txt", "fifo", "fifo.bin"}, "", fromFifo("edges.txt"));
    EXPECT_EQ(textFifo.exitCode, 0) << textFifo.err;
    EXPECT_EQ(test::ReadBytes(folder / "fifo.bin"), CanonicalGameFile(edgesText));

    const Outcome piped = Murvo({"convert", "--from", "bin", "--to", "txt", "-", "-"}, edges, {{}, {}, true});
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.out, edgesText);
    const Outcome table = Murvo({"convert", "--from", "bin", "--to", "bin", "-", "-"}, edges, {{}, {}, true});
    EXPECT_EQ(table.out, CanonicalGameFile(edgesText));

    const Outcome info = Murvo({"info", "--from", "bin", "fifo"}, "", fromFifo("MurvoEdges.bin"));
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("entries: 4\n"), std::string::npos) << info.out;

    // A short file is refused as it is from a file of known size.
    const Outcome shortFifo = Murvo({"convert", "--from", "bin", "fifo", "short.txt"}, "", fromFifo("MurvoShort.bin"));
    EXPECT_EQ(shortFifo.exitCode, 2);
    EXPECT_NE(shortFifo.err.find("fifo is not a valid game string table file: its header says the file holds"),
              std::string::npos)
        << shortFifo.err;
    // The output must not have been started either, although the fault shows only when the FIFO
    // ends.
    EXPECT_FALSE(test::fs::exists(folder / "short.txt"));
}

// Standard input that cannot be read twice, and a text that shows its fault only on its way
// to standard output, pass through a private temporary file that goes when murvo ends.
TEST_F(CliTest, SpoolsThroughAPrivateTemporaryFileThatGoes) {
    const std::string edges = test::ReadBytes(kData + "/MurvoEdges.bin");
    const std::string edgesText = test::ReadBytes(kData + "/MurvoEdges.txt");
    // The first entry, "A" with "v", is sound and only the second Value, at offset 2, has a CR
    // inside. Written straight out, "v" would be gone before the fault showed; the expected output
    // is empty.
    const std::string crInValue = GameBytes::Consistent({{0, 0}, {2, 2}}, "A\0B\0"s, "v\0x\ry\0"s).Bytes();
    test::TempFolder spools;
    const Shell piped{"TMPDIR=" + Quoted(spools.Path().string()) + " ", {}, true};
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
        int exitCode;
        std::string out;
    };
    const Case cases[] = {
        {{"convert", "--from", "bin", "--to", "txt", "-", "-"}, edges, 0, edgesText},
        {{"convert", "--from", "txt", "--to", "bin", "-", "-"}, edgesText, 0, CanonicalGameFile(edgesText)},
        {{"convert", "--from", "bin", "--to", "txt", "-", "-"}, crInValue, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[2] + " " + c.arguments[4]);
        const Outcome run = Murvo(c.arguments, c.input, piped);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(spools.Names(), std::vector<std::string>());
    }
}

// Standard output on a full device: every command that writes there says so and exits 3.
TEST_F(CliTest, AFailedWriteToStandardOutputExitsThree) {
    if (!test::RunningAsRoot()) GTEST_SKIP() << "making a device node needs root";
    // Kept outside the folder that murvo runs in, and given to the shell as the target of standard
    // output.
    const path full = work / "full";
    ASSERT_EQ(::mknod(full.c_str(), S_IFCHR | 0600, makedev(1, 7)), 0);
    test::fs::copy_file(kData + "/MurvoEdges.bin", folder / "MurvoEdges.bin");
    test::fs::copy_file(kData + "/MurvoEdges.txt", folder / "edges.txt");
    const std::vector<std::string> commands[] = {
        {"convert", "--to", "txt", "MurvoEdges.bin", "-"},
        {"convert", "--to", "bin", "MurvoEdges.bin", "-"},
        {"convert", "--to", "bin", "edges.txt", "-"},
        {"tags"},
        {"codes"},
        {"info", "MurvoEdges.bin"},
        {"--help"},
        {"--version"},
        {"info", "--help"},
    };
    for (const std::vector<std::string>& arguments : commands) {
        SCOPED_TRACE(arguments[0] + " " + arguments.back());
        // The input matters to tags and codes, which need something to write. A short output may
        // sit in a buffer until the final flush, so a check made only at each write would miss the
        // failure.
        const Outcome run = Murvo(arguments, "some ~1text^\n", {{}, full.string(), false});
        EXPECT_EQ(run.exitCode, 3);
        EXPECT_EQ(run.err, "murvo: Cannot write standard output: No space left on device.\n");
    }
}

// Files whose texts need more memory than murvo may take: a clear refusal, exit 2, no output.
TEST_F(CliTest, AFileThatNeedsMoreMemoryThanThereIsIsRefused) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#endif
    // Sparse files: a Value of 1 GiB of NULs takes no room on the disk.
    constexpr std::uint64_t kHuge = std::uint64_t{1} << 30;
    // The header announces a Value block of 1 GiB and one byte, of which nothing is written yet;
    // resizing then extends the file with NULs. The 22 bytes in the new size are all that comes
    // before the Value block, so the length agrees with the header.
    test::WriteBytes(folder / "MurvoHuge.bin", GameBytes::WithHeader(1, 2, kHuge + 1, {{0, 0}}, "A\0"s).Bytes());
    test::fs::resize_file(folder / "MurvoHuge.bin", 22 + kHuge + 1);
    test::WriteBytes(folder / "huge.txt", "A\r\n");
    // After "A" and its line end come 1 GiB of NULs, then the CR LF appended below: one complete
    // pair with a huge Value.
    test::fs::resize_file(folder / "huge.txt", 3 + kHuge);
    std::ofstream(folder / "huge.txt", std::ios::binary | std::ios::app) << "\r\n";
    const std::vector<std::string> commands[] = {
        {"convert", "MurvoHuge.bin", "out.txt"},
        {"convert", "MurvoHuge.bin", "out.bin"},
        {"convert", "--to", "txt", "MurvoHuge.bin", "-"},
        {"info", "MurvoHuge.bin"},
        {"convert", "huge.txt", "out.bin"},
        {"info", "huge.txt"},
    };
    const std::vector<std::string> before = folder.Names();
    for (const std::vector<std::string>& arguments : commands) {
        // The message names the input, which comes last for info and second to last for convert,
        // where the output follows.
        const std::string input = arguments.front() == "info" ? arguments.back() : arguments[arguments.size() - 2];
        SCOPED_TRACE(arguments.front() + " " + input + " " + arguments.back());
        // The limit is in KiB, so murvo gets 256 MiB of address space, a quarter of what the one
        // Value needs.
        const Outcome run = Murvo(arguments, "", {"ulimit -v 262144 && ", {}, false});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("murvo: Not enough memory to load " + input + ".\n"), std::string::npos) << run.err;
        EXPECT_EQ(folder.Names(), before);
    }
}

}  // namespace
}  // namespace murvo
