// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "CodePage.h"
#include "ExchangeFile.h"
#include "ExchangeTestSupport.h"
#include "TableCatalog.h"

namespace murvo::exchange {
namespace {

using Rows = test::Entries;
using test::RunTool;
using test::ShellQuoted;

// Tables of awkward texts go out in each of four exchange formats, pass through an outside tool
// that knows the format, and must come back as the same table. Each pass runs table, Catalog,
// file, tool, Catalog and table again: Export covers the way out and the tool, Read takes the file
// back in, and ImportCatalog rebuilds the table. The first two tests repeat this for every format
// under both code pages, once with the source alone and once with a translation. The last test
// needs neither files nor tools: it pins the warnings for texts that would come back changed.
std::string HighBytes() {
    std::string bytes;
    // The counter is an int because a one-byte type could never reach 0x100 and the loop would not
    // end. It yields 128 bytes.
    for (int byte = 0x80; byte < 0x100; ++byte) bytes.push_back(static_cast<char>(byte));
    return bytes;
}

// The texts exchange formats stumble over, each an entry of its own.
Rows TrickySource() {
    // The counts in the tests rest on exactly one of these 16 Values being empty. The three
    // DUPLICATE rows share an ID, and the first two share their text as well, so only their order
    // tells them apart.
    return {
        {"QUOTES", "say \"hi\" and 'bye'"},
        {"BACKSLASH", "C:\\game\\n is not a line feed \\"},
        {"TAB", "left\tright"},
        {"PERCENT", "100% off, %d %s %%"},
        {"SPACES", "  lead and trail  "},
        {"EMPTY", ""},
        {"HIGH", HighBytes()},
        {"LINE_FEEDS", "one\ntwo\n"},
        {"CARETS", "^first^second^"},
        {"TILDES", "~0 is no colour, ~9 is, ~"},
        {"MARKUP", "a < b > c & d; <b>bold</b> \"<x>\""},
        {"COMMA,SEMICOLON;", "a,b;c"},
        {" SPACED ID ", "x"},
        {"DUPLICATE", "the same text"},
        {"DUPLICATE", "the same text"},
        {"DUPLICATE", "another text"},
    };
}

// A translation of every entry but the empty one, which stays empty.
Rows TrickyTranslation() {
    Rows rows = TrickySource();
    for (auto& [id, value] : rows)
        if (!value.empty()) value = "T " + value + (id == "DUPLICATE" ? std::to_string(value.size()) : "");
    return rows;
}

// The format is passed explicitly when writing and reading. The name serves only the failure
// trace, and the extension only the file names.
struct FormatCase {
    const char* name;
    ExchangeFormat format;
    const char* extension;
};

const FormatCase kFormats[] = {
    {"po", ExchangeFormat::kPo, ".po"},
    {"csv", ExchangeFormat::kCsv, ".csv"},
    {"tsv", ExchangeFormat::kTsv, ".tsv"},
    {"xliff", ExchangeFormat::kXliff, ".xlf"},
};

// The same high byte is a different character in each: 0xE4 is a Latin letter in the first and a
// Cyrillic one in the second. The HIGH entry must return byte for byte under both.
const char* const kCodePages[] = {"windows-1252", "windows-1251"};

class RoundTripTest : public testing::Test {
protected:
    // Exports, lets the format's own client read the file, and returns the file it wrote.
    test::fs::path Export(const StringTable& translation, const StringTable* source, const FormatCase& format,
                          const CodePage& codePage) {
        std::vector<std::string> warnings;
        Catalog catalog = CatalogOfTables(translation, source, codePage, warnings);
        // The helpers use EXPECT because ASSERT needs a function returning void. A failure here is
        // recorded and the pass goes on.
        EXPECT_EQ(warnings, std::vector<std::string>{});
        // CatalogOfTables takes neither a language nor a file name, so both are filled in before
        // writing.
        catalog.language = "de";
        catalog.sourceName = "MurvoEnglish.bin";
        const test::fs::path file = folder / (std::string("out") + format.extension);
        const Status written = WriteExchangeFile(file, catalog, format.format, warnings);
        EXPECT_TRUE(written.ok()) << written.message;
        return ThroughClient(file, format);
    }

    // The file as the format's client reads it: msgfmt --check and msgcat for PO, xmllint for
    // XLIFF, Python's csv module for CSV and TSV (which writes what it read in its own way).
    test::fs::path ThroughClient(const test::fs::path& file, const FormatCase& format) {
        const std::string path = ShellQuoted(file.string());
        const test::fs::path again = folder / (std::string("again") + format.extension);
        // msgfmt only judges the file, and its out.mo is not used further. msgcat then writes the
        // entries anew, so the import has to read gettext's own layout.
        if (format.format == ExchangeFormat::kPo) {
            const test::ToolRun checked =
                RunTool("msgfmt --check -o " + ShellQuoted((folder / "out.mo").string()) + " " + path, folder.Path());
            EXPECT_EQ(checked.exitCode, 0) << checked.output;
            const test::ToolRun cat = RunTool("msgcat " + path + " -o " + ShellQuoted(again.string()), folder.Path());
            EXPECT_EQ(cat.exitCode, 0) << cat.output;
            return again;
        }
        if (format.format == ExchangeFormat::kXliff) {
            const test::ToolRun lint = RunTool("xmllint --noout " + path, folder.Path());
            EXPECT_EQ(lint.exitCode, 0) << lint.output;
            // xmllint can print a warning and still exit with 0, so its output must be empty too.
            // It rewrites nothing, which is why the exported file itself is returned.
            EXPECT_EQ(lint.output, "");
            return file;
        }
        // The doubled backslash puts the two characters \t into the script, where Python turns
        // them into a tab.
        const std::string delimiter = format.format == ExchangeFormat::kTsv ? "\\t" : ",";
        // Opening with newline='' keeps line feeds inside quoted fields as they are, and utf-8-sig
        // drops a byte order mark if there is one. A wrong header row fails the assert, which
        // shows as a nonzero exit code. The copy quotes every field, so it may differ in layout
        // from the export but not in content.
        const std::string script =
            "import csv, sys\n"
            "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
            "    rows = list(csv.reader(f, delimiter='" +
            delimiter +
            "'))\n"
            "assert rows[0] == ['ID', 'Source', 'Target'], rows[0]\n"
            "with open(sys.argv[2], 'w', newline='', encoding='utf-8') as f:\n"
            "    csv.writer(f, delimiter='" +
            delimiter + "', quoting=csv.QUOTE_ALL).writerows(rows)\n";
        test::WriteBytes(folder / "rewrite.py", script);
        const test::ToolRun python = RunTool(
            "python3 " + ShellQuoted((folder / "rewrite.py").string()) + " " + path + " " + ShellQuoted(again.string()),
            folder.Path());
        EXPECT_EQ(python.exitCode, 0) << python.output;
        return again;
    }

    Catalog Read(const test::fs::path& file, ExchangeFormat format) {
        Catalog catalog;
        std::vector<std::string> warnings;
        const Status read = ReadExchangeFile(file, format, catalog, warnings);
        EXPECT_TRUE(read.ok()) << read.message;
        EXPECT_EQ(warnings, std::vector<std::string>{});
        return catalog;
    }

    // Shared by all passes of one test: the second code page overwrites the out and again files
    // the first one left for that format.
    test::TempFolder folder;
};

TEST_F(RoundTripTest, ATemplateImportsAsTheSourceTable) {
    const StringTable source = test::TableOf(TrickySource());
    for (const FormatCase& format : kFormats) {
        for (const char* name : kCodePages) {
            SCOPED_TRACE(std::string(format.name) + " " + name);
            CodePage codePage;
            ASSERT_TRUE(CodePage::Open(name, codePage).ok());
            // Without a source table, the table's own texts are exported as sources with nothing
            // translated.
            const Catalog catalog = Read(Export(source, nullptr, format, codePage), format.format);
            StringTable imported;
            ImportCounts counts;
            // The imported table starts empty, so every row in it has to come from the catalog.
            const Status done = ImportCatalog(catalog, codePage, {}, "in", imported, counts);
            ASSERT_TRUE(done.ok()) << done.message;
            EXPECT_EQ(test::GameFileOf(imported), test::GameFileOf(source));
            // All 16 entries count as untranslated, the empty one included.
            EXPECT_EQ(counts.untranslated, source.GetItemCount());
        }
    }
}

TEST_F(RoundTripTest, ATranslationImportsIntoItselfAndIntoItsSource) {
    const StringTable source = test::TableOf(TrickySource());
    const StringTable translation = test::TableOf(TrickyTranslation());
    for (const FormatCase& format : kFormats) {
        for (const char* name : kCodePages) {
            SCOPED_TRACE(std::string(format.name) + " " + name);
            CodePage codePage;
            ASSERT_TRUE(CodePage::Open(name, codePage).ok());
            const Catalog catalog = Read(Export(translation, &source, format, codePage), format.format);
            ImportOptions into;
            into.intoTable = true;
            // Starting from the source shows that the import replaces texts; starting from the
            // translation shows that importing it again changes nothing.
            for (const StringTable* start : {&source, &translation}) {
                // The import writes into its table, so each round works on a fresh copy and leaves
                // the two originals intact for the later passes.
                StringTable imported = test::TableOf(test::EntriesOf(*start));
                ImportCounts counts;
                const Status done = ImportCatalog(catalog, codePage, into, "in", imported, counts);
                ASSERT_TRUE(done.ok()) << done.message;
                EXPECT_EQ(test::GameFileOf(imported), test::GameFileOf(translation));
                // Of 16 entries 15 count as translated and the EMPTY one does not. The count is
                // the same when the table already holds these texts, so it does not measure
                // changes.
                EXPECT_EQ(counts.translated, translation.GetItemCount() - 1);
                EXPECT_EQ(counts.untranslated, 1u);
                EXPECT_EQ(counts.unknownIds, std::vector<std::string>{});
            }
        }
    }
}

TEST_F(RoundTripTest, TextsThatCannotComeBackAsTheyAreAreNamed) {
    const StringTable source = test::TableOf({{"PLAIN", "fine"}, {"TAGGED", "typed <TextColor1> by hand"}});
    const StringTable translation = test::TableOf({{"PLAIN", ""}, {"TAGGED", "<HexNewline>"}, {"EXTRA", "x"}});
    std::vector<std::string> warnings;
    // Only the warnings matter here, so the catalog is dropped.
    CatalogOfTables(translation, &source, CodePage(), warnings);
    // Entries count from 1, and a warning about the source comes before one about the translation.
    // An empty translation is named only where the source has text: the EMPTY entry above passes
    // without a warning, as do the <b> tags of MARKUP.
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "entry 1 (ID \"PLAIN\"): its translation is empty, which reads as untranslated.",
                            "entry 2 (ID \"TAGGED\"): its source text holds tag text, which comes back as a control "
                            "code.",
                            "entry 2 (ID \"TAGGED\"): its translation holds tag text, which comes back as a control "
                            "code.",
                            "entry 3 (ID \"EXTRA\") of the translation is not in the source and is left out.",
                        }));

    Catalog controls;
    // The unit is built by hand to put a raw bell character into the writer. XML 1.0 cannot hold
    // it even as a character reference.
    controls.units.push_back({"BELL", "ring \x07 ring", "", false, 0, 0, true});
    std::ostringstream xliff;
    warnings.clear();
    ASSERT_TRUE(WriteExchange(xliff, controls, ExchangeFormat::kXliff, "out.xlf", warnings).ok());
    EXPECT_EQ(warnings, std::vector<std::string>{"entry 1 (ID \"BELL\"): a control character, which XML cannot hold, "
                                                 "is left out."});
    // Only the bell goes. The spaces on either side of it stay, hence two in a row.
    EXPECT_NE(xliff.str().find("<source>ring  ring</source>"), std::string::npos) << xliff.str();
}

}  // namespace
}  // namespace murvo::exchange
