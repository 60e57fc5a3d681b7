// SPDX-License-Identifier: GPL-3.0-or-later
// XLIFF files that are not what they seem are refused with the reason and the place, never
// half read: foreign roots, entities that expand without end or reach outside the file,
// inline elements whose text cannot be placed.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ExchangeFile.h"
#include "XliffFile.h"

namespace murvo::exchange {
namespace {

// Small XLIFF documents are put together as strings and read from memory, so no file or tool is
// involved. The first test runs a table of bad documents and compares each refusal word for word;
// the others check what must be accepted, two of them by writing a catalog with WriteXliff and
// reading it back. Expected messages contain line numbers, so the line feeds in these two
// constants and in the doctype strings are part of what is tested.
constexpr const char* kOpen = "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:1.2\" version=\"1.2\"><file><body>\n";
constexpr const char* kClose = "</body></file></xliff>\n";

std::string WithUnit(const std::string& doctype, const std::string& target) {
    return doctype + kOpen + "<trans-unit id=\"A\" resname=\"A\"><source>a</source><target>" + target +
           "</target></trans-unit>\n" + kClose;
}

// The name in.xlf is only a label for messages; the text comes from the stream.
Status Read(const std::string& xliff, Catalog& catalog) {
    std::istringstream in(xliff);
    return ReadXliff(in, "in.xlf", catalog);
}

TEST(XliffReadTest, RefusesWhatItCannotPlaceNamingTheUnitOrTheFile) {
    const std::string bomb = "<!DOCTYPE xliff [<!ENTITY e \"" + std::string(50000, 'x') + "\">]>\n";
    std::string uses;
    // 12,500 uses of a 50,000-byte entity would expand to 625,000,000 bytes from a document of
    // under 100 KB. The budget of 1,048,576 is already passed at the 21st use, which brings the
    // text to 1,050,000 bytes.
    for (int i = 0; i < 50000 / 4; ++i) uses += "&e;";
    struct Case {
        const char* name;
        std::string xliff;
        std::string message;
    };
    // How exactly a message names the place depends on what went wrong. Text that parses but
    // cannot be placed names the entry and its line, broken XML names only the line, in libxml2's
    // own words, and a wrong root or an empty input names just the file.
    const Case cases[] = {
        {"entities past the budget", WithUnit(bomb, uses),
         "Cannot read in.xlf: entry 1 (ID \"A\") at line 3: its entities expand past 1048576 bytes, the most a file of "
         "this size may expand to, and are not read."},
        {"external entity", WithUnit("<!DOCTYPE xliff [<!ENTITY xxe SYSTEM \"file:///etc/hostname\">]>\n", "X&xxe;Y"),
         "Cannot read in.xlf: entry 1 (ID \"A\") at line 3: it refers to the external entity &xxe;, which is not "
         "read."},
        {"undefined entity", WithUnit("", "X&xxe;Y"), "Cannot read in.xlf: line 2: Entity 'xxe' not defined."},
        {"undefined entity beside an unread DTD", WithUnit("<!DOCTYPE xliff SYSTEM \"none.dtd\">\n", "X&xxe;Y"),
         "Cannot read in.xlf: line 3: Entity 'xxe' not defined."},
        {"placeholder", WithUnit("", "a<x id=\"1\"/>b"),
         "Cannot read in.xlf: entry 1 (ID \"A\") at line 2: it holds the inline element <x>, which has no text that "
         "can be placed in the table."},
        {"native code", WithUnit("", "a<ph id=\"1\">&lt;b&gt;</ph>b"),
         "Cannot read in.xlf: entry 1 (ID \"A\") at line 2: it holds the inline element <ph>, which has no text that "
         "can be placed in the table."},
        {"XLIFF 2.0",
         "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:2.0\" version=\"2.0\" srcLang=\"en\"><file id=\"f\"><unit "
         "id=\"A\"><segment><source>a</source></segment></unit></file></xliff>",
         "Cannot read in.xlf: it is XLIFF 2.0, which is not supported; export it as XLIFF 1.2."},
        {"HTML", "<html><body><p>hello</p></body></html>",
         "Cannot read in.xlf: it is not an XLIFF file: its root element is <html>."},
        {"no namespace", "<xliff version=\"1.2\"><file><body/></file></xliff>",
         "Cannot read in.xlf: it is not an XLIFF 1.2 file: its root element is <xliff>."},
        {"malformed", std::string(kOpen) + "<trans-unit id=\"A\">\n<source>a</target>",
         "Cannot read in.xlf: line 3: Opening and ending tag mismatch: source line 3 and target."},
        {"empty", "", "Cannot read in.xlf: it is empty; an XLIFF file has an xliff element."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Catalog catalog;
        // A marker set beforehand shows that a refused read leaves the caller's language
        // untouched.
        catalog.language = "kept";
        const Status read = Read(c.xliff, catalog);
        EXPECT_FALSE(read.ok());
        EXPECT_EQ(read.message, c.message);
        EXPECT_EQ(catalog.language, "kept");
    }
}

TEST(XliffReadTest, TakesEntitiesWithinTheBudgetAndTheTextOfMarks) {
    // One entity uses another: &both; becomes "&hi; &hi;" and then "Hallo Hallo". The g and mrk
    // elements add their text in place, W + el + t giving "Welt", and the XML comment adds
    // nothing. The attributes use &hi; as well, so the ID must come out expanded.
    const std::string xliff = "<!DOCTYPE xliff [<!ENTITY hi \"Hallo\"><!ENTITY both \"&hi; &hi;\">]>\n" +
                              std::string(kOpen) +
                              "<trans-unit id=\"&hi;\" resname=\"&hi;\"><source>a</source><target>&both; <g "
                              "id=\"1\">W<mrk mtype=\"term\">el</mrk>t</g><!-- note --></target></trans-unit>\n" +
                              kClose;
    Catalog catalog;
    const Status read = Read(xliff, catalog);
    ASSERT_TRUE(read.ok()) << read.message;
    ASSERT_EQ(catalog.units.size(), 1u);
    EXPECT_EQ(catalog.units[0].id, "Hallo");
    EXPECT_EQ(catalog.units[0].target, "Hallo Hallo Welt");
}

// libxml2 refuses a text node past 10,000,000 bytes unless told otherwise; the game holds any.
TEST(XliffReadTest, ATextOfAnyLengthComesBack) {
    Catalog catalog;
    // The run of y alone is one byte past the limit. The tag text after it shows that the very end
    // arrives too, and that its angle brackets survive the trip.
    catalog.units.push_back({"LONG", "short", std::string(10'000'001, 'y') + "<TextColor1>", false, 0, 0, true});
    std::ostringstream out;
    std::vector<std::string> warnings;
    ASSERT_TRUE(WriteXliff(out, catalog, false, "out.xlf", warnings).ok());
    Catalog read;
    const Status done = Read(out.str(), read);
    ASSERT_TRUE(done.ok()) << done.message;
    // Checked with ASSERT because the next line indexes the first unit.
    ASSERT_EQ(read.units.size(), 1u);
    EXPECT_EQ(read.units[0].target, catalog.units[0].target);
}

// The name and the language go into attributes: a line feed, a control character or bytes that
// are not UTF-8 leave the file well formed.
TEST(XliffReadTest, TheTablesNameAndLanguageAreWrittenAsXmlHoldsThem) {
    Catalog catalog;
    // Each bad byte has its own fate, seen in the expected attribute below: the line feed becomes
    // &#10;, 0x01 is dropped, and 0xFF becomes the three UTF-8 bytes of U+FFFD. A raw line feed
    // would be read back from an attribute as a space.
    catalog.sourceName = "bad\nname\x01\xFF.bin";
    // Written unescaped, the quote would end the attribute and the bracket the tag. Reading the
    // language back unchanged shows that both were escaped.
    catalog.language = "de\">";
    catalog.units.push_back({"A", "a", "b", false, 0, 0, true});
    std::ostringstream out;
    std::vector<std::string> warnings;
    ASSERT_TRUE(WriteXliff(out, catalog, false, "out.xlf", warnings).ok());
    EXPECT_NE(out.str().find("original=\"bad&#10;name\xEF\xBF\xBD.bin\""), std::string::npos) << out.str();
    Catalog read;
    const Status done = Read(out.str(), read);
    ASSERT_TRUE(done.ok()) << done.message;
    EXPECT_EQ(read.language, "de\">");
}

}  // namespace
}  // namespace murvo::exchange
