#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "FileHandling.h"
#include "FileTestSupport.h"
#include "GameTableFile.h"
#include "LinePairFile.h"
#include "Markup.h"

#ifdef __unix__
#include <sys/wait.h>
#endif

namespace murvo {
namespace {

using namespace std::string_literals;
using test::GameBytes;
using test::fs::path;

const std::string kData = MURVO_TEST_DATA;

std::string Quoted(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? "'\\''"s : std::string(1, c);
    return quoted + "'";
}

struct Outcome {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs murvo in the test's folder, so that relative names land there.
class CliTest : public testing::Test {
protected:
    Outcome Murvo(const std::vector<std::string>& arguments, const std::string& input = "") {
        test::WriteBytes(work / "stdin", input);
        std::string command = "cd " + Quoted(folder.Path().string()) + " && " + Quoted(MURVO_EXE);
        for (const std::string& argument : arguments) command += " " + Quoted(argument);
        command += " <" + Quoted((work / "stdin").string()) + " >" + Quoted((work / "stdout").string()) + " 2>" +
                   Quoted((work / "stderr").string());
        const int status = std::system(command.c_str());
        return {WEXITSTATUS(status), test::ReadBytes(work / "stdout"), test::ReadBytes(work / "stderr")};
    }

    void SetUp() override { test::fs::create_directory(work); }

    test::TempFolder folder;
    test::TempFolder workFolder;
    path work = workFolder / "io";
};

std::string CanonicalGameFile(const std::string& text) {
    LinePairReader reader(text);
    StringTable table;
    for (std::uint32_t row = 0; row < reader.EntryCount(); ++row)
        table.InsertItem(static_cast<int>(row), reader.NextId());
    for (std::uint32_t row = 0; row < reader.EntryCount(); ++row)
        table.SetItemText(static_cast<int>(row), 1, reader.NextValue());
    std::ostringstream out;
    EXPECT_TRUE(WriteGameTable(out, table, reader.EntryCount(), "expected").ok());
    return out.str();
}

TEST_F(CliTest, ConvertsAGameFileIntoWhatTheEditorsLoadWrites) {
    test::fs::copy_file(kData + "/MurvoEdges.bin", folder / "EDGES.BIN");
    FileHandling files;
    files.m_strWorkFile = (work / "temp.txt").string();
    ASSERT_TRUE(files.LoadBin(kData + "/MurvoEdges.bin").ok());

    const Outcome run = Murvo({"convert", "EDGES.BIN", "edges.Txt"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(test::ReadBytes(folder / "edges.Txt"), test::ReadBytes(files.m_strWorkFile));
    EXPECT_EQ(test::ReadBytes(folder / "edges.Txt"), test::ReadBytes(kData + "/MurvoEdges.txt"));
}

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
    const Outcome normalised = Murvo({"convert", "--to", "bin", "MurvoSample.bin", "-"});
    EXPECT_EQ(normalised.out, CanonicalGameFile(sample));
}

TEST_F(CliTest, FailuresExitByKindNameTheFileAndLeaveNoOutput) {
    test::WriteBytes(folder / "MurvoDamaged.bin", GameBytes::Consistent({{0, 0}, {9, 0}}, "A\0B\0"s, "\0\0"s).Bytes());
    test::WriteBytes(folder / "MurvoCr.bin", GameBytes::Consistent({{0, 0}}, "A\0"s, "x\ry\0"s).Bytes());
    test::WriteBytes(folder / "unix.txt", "ID\nValue\n");
    test::WriteBytes(folder / "nul.txt", "A\0B\r\nvalue\r\n"s);
    test::WriteBytes(folder / "existing.txt", "kept");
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
        {{"convert", "unix.txt", "out.bin"}, 2, "unix.txt: no line ends in CR LF"},
        {{"convert", "nul.txt", "out.bin"}, 2, "entry 1 (ID \"A\\0B\") holds a NUL byte"},
        {{"convert", "MurvoEdges.bin", "gone/out.txt"}, 3, "gone/out.txt"},
        {{"convert", "MurvoEdges.bin", "plain/out.txt"}, 3, "is not a folder"},
        {{"info", "MurvoMissing.bin"}, 2, "MurvoMissing.bin"},
    };
    const std::vector<std::string> before = folder.Names();
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments) shown += argument + " ";
        SCOPED_TRACE(shown);
        const Outcome run = Murvo(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(folder.Names(), before);
        EXPECT_EQ(test::ReadBytes(folder / "existing.txt"), "kept");
    }
}

TEST_F(CliTest, WarnsWhenAnOddLineCountLeavesTheLastLineOut) {
    const Outcome run = Murvo({"convert", "--from", "txt", "--to", "txt", "-", "-"}, "A\r\nB\r\nleft out\r\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "A\r\nB\r\n");
    EXPECT_NE(run.err.find("standard input has an odd number of CR bytes"), std::string::npos) << run.err;
}

TEST_F(CliTest, TagsAndCodesFilterStandardInputByteForByte) {
    std::string bytes = test::ReadBytes(MURVO_SAMPLE_TEXT);
    for (int byte = 0; byte < 256; ++byte) bytes += static_cast<char>(byte);
    const Outcome tagged = Murvo({"tags"}, bytes);
    EXPECT_EQ(tagged.exitCode, 0);
    EXPECT_EQ(tagged.out, CodesToTags(bytes));
    const Outcome coded = Murvo({"codes"}, tagged.out);
    EXPECT_EQ(coded.exitCode, 0);
    EXPECT_EQ(coded.out, TagsToCodes(tagged.out));
}

TEST_F(CliTest, InfoDescribesTheFileAndItsProblems) {
    const Outcome good = Murvo({"info", kData + "/MurvoEdges.bin"});
    EXPECT_EQ(good.exitCode, 0);
    EXPECT_NE(good.out.find("entries: 4\n"), std::string::npos) << good.out;
    EXPECT_NE(good.out.find("ID block: 25 bytes\n"), std::string::npos) << good.out;
    EXPECT_NE(good.out.find("longest ID: 15 bytes, entry 2 (ID \"MENU_START_GAME\")"), std::string::npos) << good.out;
    EXPECT_NE(good.out.find("problems: none"), std::string::npos) << good.out;

    test::WriteBytes(folder / "MurvoDamaged.bin", GameBytes::Consistent({{0, 0}}, "A\nB\0"s, "\0"s).Bytes());
    const Outcome damaged = Murvo({"info", "MurvoDamaged.bin"});
    EXPECT_EQ(damaged.exitCode, 2);
    EXPECT_NE(damaged.out.find("entries: 1\n"), std::string::npos) << damaged.out;
    EXPECT_NE(damaged.out.find("problem: MurvoDamaged.bin is not a valid"), std::string::npos) << damaged.out;
}

TEST_F(CliTest, PrintsItsVersionAndHelp) {
    EXPECT_EQ(Murvo({"--version"}).out, "murvo " MURVO_VERSION "\n");
    const Outcome help = Murvo({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("murvo convert"), std::string::npos);
}

}  // namespace
}  // namespace murvo
