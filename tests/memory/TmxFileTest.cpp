// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "FileTestSupport.h"
#include "TmxFile.h"
#include "ToolRuns.h"

namespace murvo::memory {
namespace {

// Exercises ImportTmx and ExportTmx against a translation memory kept in a database file in the
// test's own temporary folder. A test takes a sample file from kData or writes TMX text itself,
// imports it, and reads the result back through ForEach, Suggest or Count. Exports are judged from
// outside, by xmllint and a Python TMX reader, and then by importing them into a second memory.
// Imports that fail on broken input or are stopped must leave the memory empty.
const std::string kData = MURVO_MEMORY_DATA;

class TmxFileTest : public testing::Test {
protected:
    // An ASSERT that fails in SetUp keeps GoogleTest from running the test body, so no test goes
    // on with a memory that did not open.
    void SetUp() override { ASSERT_TRUE(memory.Open((folder / "memory.db").string()).ok()); }
    // The empty project passed to ForEach stands for all projects, and returning true asks for the
    // next segment.
    std::vector<Segment> All() const {
        std::vector<Segment> segments;
        EXPECT_TRUE(memory
                        .ForEach({},
                                 [&](const Segment& segment) {
                                     segments.push_back(segment);
                                     return true;
                                 })
                        .ok());
        return segments;
    }
    Status Import(const std::string& file, AddCounts& counts) { return ImportTmx(memory, file, counts); }

    // Members are destroyed in reverse order, so the memory is gone before the folder that holds
    // its database file.
    test::TempFolder folder;
    TranslationMemory memory;
};

// po2tmx-de.tmx is what translate-toolkit's po2tmx wrote for a PO file of ours.
TEST_F(TmxFileTest, ImportsWhatPo2tmxWroteWithTheTagsAsTheyStand) {
    AddCounts counts;
    const Status imported = Import(kData + "/po2tmx-de.tmx", counts);
    ASSERT_TRUE(imported.ok()) << imported.message;
    EXPECT_EQ(counts.added, 4u);
    const std::vector<Segment> segments = All();
    ASSERT_EQ(segments.size(), 4u);
    EXPECT_EQ(segments[0].source, "The <TextColor1>Ember Crown<TextColor9> costs 300 gold.");
    EXPECT_EQ(segments[0].translation, "Die <TextColor1>Glutkrone<TextColor9> kostet 300 Gold.");
    EXPECT_EQ(segments[0].sourceLanguage, "en");
    EXPECT_EQ(segments[0].targetLanguage, "de");
    // With no project named for the import, the file's name without its folder becomes the
    // project.
    EXPECT_EQ(segments[0].project, "po2tmx-de.tmx");
    EXPECT_EQ(segments[1].source, "Bring 5 pelts & a torch to the smith.");
    // The escapes are the UTF-8 bytes of the German quotation marks and of the capital O umlaut.
    EXPECT_EQ(segments[3].translation, "Willkommen, Reisender \xE2\x80\x9E\xC3\x96lbard\xE2\x80\x9C!");

    MemoryQuery query{"Quit?<ASCIINewline>Unsaved progress is lost!", "en", "de"};
    const std::vector<MemoryMatch> matches = memory.Suggest(query);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].translation, "Beenden?<ASCIINewline>Ungesicherter Fortschritt geht verloren.");

    // The same file again finds its four texts already held, so they count as unchanged and
    // nothing is added twice.
    EXPECT_TRUE(Import(kData + "/po2tmx-de.tmx", counts).ok());
    EXPECT_EQ(counts.unchanged, 4u);
}

TEST_F(TmxFileTest, TheExportIsValidTmxThatTranslateToolkitReadsBack) {
    AddCounts counts;
    ASSERT_TRUE(Import(kData + "/po2tmx-de.tmx", counts).ok());
    // The text has tags, an ampersand and plain angle brackets, which the export must escape and
    // the import restore. The time is 2026-01-01 00:00:00 UTC.
    Segment own{"Line <HexNewline>two & <three>",
                "Zeile <HexNewline>zwei & <drei>",
                "en",
                "de-DE",
                "Brannox 2",
                "LINE_2",
                1767225600};
    ASSERT_TRUE(memory.Add({own}, counts).ok());
    const std::string out = (folder / "out.tmx").string();
    ExportCounts written;
    const Status exported = ExportTmx(memory, out, {}, written);
    ASSERT_TRUE(exported.ok()) << exported.message;
    EXPECT_EQ(written.written, 5u);

    // With --dtdvalid, xmllint exits with a nonzero code when the file breaks the DTD; --noout
    // keeps the document itself out of the output.
    const test::ToolRun valid = test::RunTool(
        "xmllint --noout --dtdvalid " + test::ShellQuoted(kData + "/tmx14.dtd") + " " + test::ShellQuoted(out),
        folder.Path());
    EXPECT_EQ(valid.exitCode, 0) << valid.output;
    // The script stands in single quotes for the shell, so it may use double quotes alone. The
    // path after it arrives as sys.argv[1].
    const std::string read =
        "/usr/bin/python3 -c 'import sys\n"
        "from translate.storage import tmx\n"
        "for unit in tmx.tmxfile.parsefile(sys.argv[1]).units:\n"
        "    print(unit.source + \" => \" + unit.target)' " +
        test::ShellQuoted(out);
    const test::ToolRun units = test::RunTool(read, folder.Path());
    ASSERT_EQ(units.exitCode, 0) << units.output;
    EXPECT_NE(units.output.find("The <TextColor1>Ember Crown<TextColor9> costs 300 gold. => "
                                "Die <TextColor1>Glutkrone<TextColor9> kostet 300 Gold.\n"),
              std::string::npos)
        << units.output;
    EXPECT_NE(units.output.find("Line <HexNewline>two & <three> => Zeile <HexNewline>zwei & <drei>\n"),
              std::string::npos);

    // Our own export comes back whole: project, entry and time.
    TranslationMemory again;
    ASSERT_TRUE(again.Open((folder / "again.db").string()).ok());
    ASSERT_TRUE(ImportTmx(again, out, counts).ok());
    // The counts start anew with each call: added up over the three calls they would be 4 + 1 + 5
    // = 10.
    EXPECT_EQ(counts.added, 5u);
    std::vector<Segment> back;
    ASSERT_TRUE(again
                    .ForEach("Brannox 2",
                             [&](const Segment& segment) {
                                 back.push_back(segment);
                                 return true;
                             })
                    .ok());
    ASSERT_EQ(back.size(), 1u);
    // The target language went in as de-DE and comes back in lower case; the other fields return
    // unchanged.
    EXPECT_EQ(back[0], (Segment{own.source, own.translation, "en", "de-de", "Brannox 2", "LINE_2", 1767225600}));
}

// XML 1.0 has no way to write the control character 7, not even as a character reference. Its
// segment is skipped and counted while the export as a whole still succeeds.
TEST_F(TmxFileTest, ASegmentXmlCannotHoldIsLeftOutAndCounted) {
    AddCounts counts;
    ASSERT_TRUE(
        memory.Add({{"Bell\x07", "Glocke", "en", "de", "P", "", 0}, {"Ok", "Gut", "en", "de", "P", "", 0}}, counts)
            .ok());
    ExportCounts written;
    ASSERT_TRUE(ExportTmx(memory, (folder / "out.tmx").string(), "P", written).ok());
    EXPECT_EQ(written.written, 1u);
    EXPECT_EQ(written.leftOut, 1u);
}

struct RefusedCase {
    const char* name;
    const char* text;
    const char* reason;
};

TEST_F(TmxFileTest, ABrokenOrForeignFileIsRefusedNamingItsLineAndAddsNothing) {
    const std::string unit =
        "<tu><tuv xml:lang=\"en\"><seg>A</seg></tuv><tuv xml:lang=\"de\"><seg>B</seg></tuv></tu>\n";
    const RefusedCase cases[] = {
        {"cut.tmx", "<tmx version=\"1.4\"><header srclang=\"en\"/><body>\n", ".tmx:10002: "},
        {"broken.tmx", "<tmx version=\"1.4\"><header srclang=\"en\"/><body>\n<tu><tuv></tu>\n",
         ".tmx:10003: Opening and ending tag mismatch: tuv line 10003 and tu."},
        {"other.xml", "<xliff version=\"1.2\"/>", "this is not a TMX file (its root element is xliff)."},
        {"empty.tmx", "", "this is not a TMX file (it is empty)."},
    };
    for (const RefusedCase& each : cases) {
        const std::string file = (folder / each.name).string();
        // Many good units first: the refusal comes after some were handed over.
        std::string text = each.text;
        if (text.find("<body>") != std::string::npos) {
            std::string units;
            for (int i = 0; i < 10000; ++i) units += unit;
            // The offset 7 lies past "<body>" and the line break after it, so the units start on a
            // line of their own; the line break then put in at 6 moves them down by one.
            text.insert(text.find("<body>") + 7, units);
            text.insert(text.find("<body>") + 6, "\n");
        }
        test::WriteBytes(file, text);
        AddCounts counts;
        const Status refused = Import(file, counts);
        EXPECT_FALSE(refused.ok()) << each.name;
        // rfind with position 0 matches at the start alone, so the message has to begin with the
        // file's path.
        EXPECT_EQ(refused.message.rfind(file, 0), 0u) << refused.message;
        EXPECT_NE(refused.message.find(each.reason), std::string::npos) << refused.message;
        EXPECT_EQ(memory.Count(), 0) << each.name;
    }
    AddCounts counts;
    EXPECT_FALSE(Import((folder / "missing.tmx").string(), counts).ok());
    EXPECT_FALSE(Import(folder.Path().string(), counts).ok());
}

TEST_F(TmxFileTest, EntitiesAreNotExpandedNorFilesFetched) {
    const std::string file = (folder / "entities.tmx").string();
    test::WriteBytes(folder / "secret.txt", "secret");
    test::WriteBytes(file,
                     "<?xml version=\"1.0\"?>\n<!DOCTYPE tmx [<!ENTITY x SYSTEM \"secret.txt\">]>\n"
                     "<tmx version=\"1.4\"><header srclang=\"en\"/><body><tu><tuv xml:lang=\"en\"><seg>a &x;</seg>"
                     "</tuv><tuv xml:lang=\"de\"><seg>b</seg></tuv></tu></body></tmx>\n");
    AddCounts counts;
    (void)Import(file, counts);
    // The import may succeed or fail here; what counts is that no stored source contains the text
    // of the file the entity points to.
    for (const Segment& segment : All()) EXPECT_EQ(segment.source.find("secret"), std::string::npos);
}

TEST_F(TmxFileTest, EveryTargetOfAUnitIsASegmentOfItsSource) {
    const std::string file = (folder / "three.tmx").string();
    // The source is the variant whose language equals srclang whatever its case or place in the
    // unit, here "FR" in the middle. The empty Spanish variant gives no segment, which leaves
    // German and English.
    test::WriteBytes(file,
                     "<tmx version=\"1.4\"><header srclang=\"fr\"/><body>"
                     "<tu tuid=\"DOOR\" changedate=\"20260102T030405Z\"><tuv xml:lang=\"de\"><seg>Tür</seg></tuv>"
                     "<tuv xml:lang=\"FR\"><seg>porte</seg></tuv><tuv xml:lang=\"en\"><seg>door</seg></tuv>"
                     "<tuv xml:lang=\"es\"><seg></seg></tuv></tu></body></tmx>");
    AddCounts counts;
    ASSERT_TRUE(Import(file, counts).ok());
    const std::vector<Segment> segments = All();
    ASSERT_EQ(segments.size(), 2u);
    // The changedate is one day and 03:04:05 after 1767225600, the start of 2026: 1767225600 +
    // 86400 + 11045 = 1767323045.
    EXPECT_EQ(segments[0], (Segment{"porte", "Tür", "fr", "de", "three.tmx", "DOOR", 1767323045}));
    EXPECT_EQ(segments[1].translation, "door");
}

TEST_F(TmxFileTest, AnImportStoppedByTheUserAddsNothing) {
    // More units than the reader may hand over ahead of the writer: it waits when stopped.
    std::string text = "<tmx version=\"1.4\"><header srclang=\"en\"/><body>\n";
    for (int i = 0; i < 60000; ++i)
        text += "<tu><tuv xml:lang=\"en\"><seg>Text " + std::to_string(i) +
                "</seg></tuv><tuv xml:lang=\"de\"><seg>Text</seg></tuv></tu>\n";
    text += "</body></tmx>\n";
    const std::string file = (folder / "long.tmx").string();
    test::WriteBytes(file, text);
    AddCounts counts;
    // A progress callback that returns false stops the import, which then reports failure and
    // keeps none of its units.
    const Status stopped = ImportTmx(memory, file, counts, [](std::uint64_t, std::uint64_t) { return false; });
    EXPECT_FALSE(stopped.ok());
    EXPECT_EQ(memory.Count(), 0);
    // The same memory must take the whole file afterwards. The number in each source makes the
    // 60000 units distinct, so none is merged with another.
    ASSERT_TRUE(ImportTmx(memory, file, counts, [](std::uint64_t, std::uint64_t) { return true; }).ok());
    EXPECT_EQ(memory.Count(), 60000);
}

}  // namespace
}  // namespace murvo::memory
