// SPDX-License-Identifier: GPL-3.0-or-later
// CSV and TSV as spreadsheets save them: ";" between fields, UTF-16 "Unicode text", and cells
// that a spreadsheet would run as formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "DelimitedFile.h"
#include "ExchangeTestSupport.h"

namespace murvo::exchange {
namespace {

// UTF-16 of ASCII and Latin-1 text, in either byte order, after its byte order mark.
std::string Utf16(const std::string& latin1, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : latin1) {
        // A Latin-1 byte equals its code point, so the high byte is zero: "A" becomes 41 00 in
        // little-endian order and 00 41 in big-endian.
        const char pair[2] = {bigEndian ? '\0' : c, bigEndian ? c : '\0'};
        // The length is given because one byte of the pair is zero, which would end a C string.
        bytes.append(pair, 2);
    }
    return bytes;
}

Status Read(const std::string& bytes, Delimiter delimiter, Catalog& catalog) {
    std::istringstream in(bytes);
    // The name passed here turns up in the messages that the header test expects.
    return ReadDelimited(in, delimiter, "in.csv", catalog);
}

TEST(DelimitedFileTest, FindsTheSeparatorAndTheEncodingFromTheHeader) {
    struct Case {
        const char* name;
        std::string bytes;
        Delimiter delimiter;
    };
    // The delimiter handed in is only a first guess; the header row decides. The source text "x;y"
    // holds a semicolon, so a reader that splits at the wrong character, or ignores the quotes,
    // gets other fields.
    const Case cases[] = {
        {"comma", "\xEF\xBB\xBFID,Source,Target\r\nA,\"x;y\",\xC3\x84pfel\r\n", kCsv},
        {"semicolon, as Europe saves CSV", "\xEF\xBB\xBFID;Source;Target\r\nA;\"x;y\";\xC3\x84pfel\r\n", kCsv},
        {"semicolon without byte order mark", "id;source;target\nA;\"x;y\";\xC3\x84pfel\n", kCsv},
        {"tab in a .csv", "ID\tSource\tTarget\r\nA\tx;y\t\xC3\x84pfel\r\n", kCsv},
        {"Unicode text", Utf16("ID\tSource\tTarget\r\nA\tx;y\t\xC4pfel\r\n", false), kTsv},
        {"UTF-16 big-endian with semicolons", Utf16("ID;Source;Target\r\nA;\"x;y\";\xC4pfel\r\n", true), kCsv},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Catalog catalog;
        const Status read = Read(c.bytes, c.delimiter, catalog);
        ASSERT_TRUE(read.ok()) << read.message;
        // Stops here if the count is off, since the lines below index the first unit.
        ASSERT_EQ(catalog.units.size(), 1u);
        EXPECT_EQ(catalog.units[0].id, "A");
        EXPECT_EQ(catalog.units[0].source, "x;y");
        EXPECT_EQ(catalog.units[0].target, "\xC3\x84pfel");
    }
}

TEST(DelimitedFileTest, AWrongHeaderIsNamedWithWhatWasFound) {
    struct Case {
        std::string bytes;
        std::string message;
    };
    // The messages show the row as split by the delimiter handed in: "Key;Text" is one field with
    // commas, "ID,Text" is two. The third case has a single byte after its mark, half a UTF-16
    // unit; the fourth has nothing but the mark.
    const Case cases[] = {
        {Utf16("Key;Text\r\nA;x\r\n", false),
         "Cannot read in.csv: its first row, read as UTF-16LE with \",\" between fields, is \"Key;Text\"; it does not "
         "name the columns ID and Target with \";\", \",\" or tab either."},
        {"ID,Text\r\n",
         "Cannot read in.csv: its first row, read as UTF-8 with \",\" between fields, is \"ID\", "
         "\"Text\"; it does not name the columns ID and Target with \";\", \",\" or tab either."},
        {"\xFF\xFE"
         "A",
         "Cannot read in.csv: it starts as UTF-16LE text, but not all of it is."},
        {"\xEF\xBB\xBF", "Cannot read in.csv: it is empty; its first row names the columns ID, Source and Target."},
    };
    for (const Case& c : cases) {
        Catalog catalog;
        EXPECT_EQ(Read(c.bytes, kCsv, catalog).message, c.message);
    }
}

// Every text comes back byte for byte, guarded or not; guarded, no cell starts a formula.
TEST(DelimitedFileTest, TheFormulaGuardComesOffAgainOnReading) {
    Catalog catalog;
    const char* const texts[] = {"=SUM(A1)", "+49 30", "-x", "@home", "'=quoted", "''-twice",
                                 "= spaced", "- item", "=",  "plain", "'",        "a=b"};
    for (const char* text : texts) catalog.units.push_back({"ID", "source", text, false, 0, 0, true});
    catalog.units[1].id = "-ID";
    // Entry 1 has an ID of its own and so occurrence 0. The others share "ID" and count on without
    // it: entry 0 gets 0, entry 2 gets 1, entry 3 gets 2.
    for (std::size_t i = 0; i < catalog.units.size(); ++i) catalog.units[i].occurrence = i == 1 ? 0 : i - (i > 1);
    for (const bool guard : {false, true}) {
        SCOPED_TRACE(guard);
        Delimiter delimiter = kCsv;
        // Writing and reading share this delimiter, so what the guard adds on the way out is taken
        // off on the way in.
        delimiter.formulaGuard = guard;
        std::ostringstream out;
        std::vector<std::string> warnings;
        ASSERT_TRUE(WriteDelimited(out, catalog, delimiter, "out.csv", warnings).ok());
        // Seven targets and the ID "-ID" start with one of the four signs, but only 5 cells are
        // counted: a sign alone does not make a formula. "= spaced" is one of those left out, and
        // the guard writes it unchanged.
        EXPECT_EQ(warnings, guard ? std::vector<std::string>{}
                                  : std::vector<std::string>{
                                        "5 cells start with =, +, - or @, which a spreadsheet runs as a formula (the "
                                        "first in entry 1 (ID \"ID\")); --formula-guard writes them behind an "
                                        "apostrophe."});
        if (guard) {
            EXPECT_NE(out.str().find("\r\n'-ID,source,'+49 30\r\n"), std::string::npos) << out.str();
            // A text that already has apostrophes before its sign gets one more, so that taking
            // one off restores it exactly.
            EXPECT_NE(out.str().find(",'''-twice\r\n"), std::string::npos) << out.str();
            EXPECT_NE(out.str().find(",= spaced\r\n"), std::string::npos) << out.str();
        }
        Catalog read;
        ASSERT_TRUE(Read(out.str(), delimiter, read).ok());
        ASSERT_EQ(read.units.size(), catalog.units.size());
        for (std::size_t i = 0; i < read.units.size(); ++i) {
            EXPECT_EQ(read.units[i].id, catalog.units[i].id);
            EXPECT_EQ(read.units[i].target, catalog.units[i].target);
        }
    }
}

// A file of many blocks, read a block at a time: rows, quoted line breaks, doubled quotes and a
// CR LF cut at any block's end, and a field longer than a block, all come back as written.
TEST(DelimitedFileTest, AFileOfManyBlocksReadsBackAsWritten) {
    const char* const pieces[] = {"word", " ", "\r\n", "\"", ",", "\t", ";", "\xC3\xA4", "\n", "''"};
    Catalog catalog;
    // A fixed seed builds the same catalog on each run, so a failure can be repeated.
    std::size_t seed = 7;
    for (std::size_t i = 0; i < 30'000; ++i) {
        ExchangeUnit unit{"ID_" + std::to_string(i), "", "", false, 0};
        // Entries get 0 to 22 pieces, dealt in turn to source and target, so empty texts occur
        // too: entry 0 has both empty, entry 1 only its target.
        for (std::size_t piece = 0; piece < i % 23; ++piece) {
            // The unsigned product wraps around by design. The pick uses the high bits because the
            // low bits of such a generator repeat after short periods.
            seed = seed * 6364136223846793005u + 1442695040888963407u;
            (piece % 2 == 0 ? unit.source : unit.target) += pieces[(seed >> 33) % std::size(pieces)];
        }
        catalog.units.push_back(std::move(unit));
    }
    // About 3 MiB in one field, closed by quotes and a line break that need escaping.
    catalog.units[5].target = std::string(3 << 20, 'y') + "\"\r\n\"";
    for (const Delimiter& delimiter : {kCsv, kTsv}) {
        std::ostringstream out;
        std::vector<std::string> warnings;
        ASSERT_TRUE(WriteDelimited(out, catalog, delimiter, "out.csv", warnings).ok());
        ASSERT_GT(out.str().size(), std::size_t{3} << 20);
        Catalog read;
        ASSERT_TRUE(Read(out.str(), delimiter, read).ok());
        ASSERT_EQ(read.units.size(), catalog.units.size());
        for (std::size_t i = 0; i < read.units.size(); ++i) {
            // ASSERT stops at the first difference instead of reporting thousands of rows.
            ASSERT_EQ(read.units[i].id, catalog.units[i].id);
            ASSERT_EQ(read.units[i].source, catalog.units[i].source);
            ASSERT_EQ(read.units[i].target, catalog.units[i].target);
        }
        const std::string text = out.str();
        // Adding 2 skips the CR LF that was searched for, leaving the offset where the last row
        // begins. Its line is 1 plus the line feeds before that, those inside quoted fields
        // included.
        const std::size_t lastRow = text.rfind("\r\nID_29999") + 2;
        EXPECT_EQ(read.units.back().line,
                  1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + lastRow, '\n')))
            << "line numbers count on across blocks";
    }
}

}  // namespace
}  // namespace murvo::exchange
