// SPDX-License-Identifier: GPL-3.0-or-later
// Repeated and empty IDs come back to their own rows by the occurrence marker each format
// carries, whatever order a translator's tool leaves the units in.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "CodePage.h"
#include "ExchangeFile.h"
#include "ExchangeTestSupport.h"
#include "RowsById.h"
#include "TableCatalog.h"

namespace murvo::exchange {
namespace {

// Checks that entries sharing an ID, the empty one included, are told apart by their occurrence on
// the way out to a file and back. The marker text is tested first by itself, then the export
// against the row index on generated tables. After that a catalog is written and read in four
// formats, put in another order or cut down, and imported into a table still holding the source
// texts. The last tests cover units with no row of their own, units given twice, and the ways an
// XLIFF unit can carry its occurrence.
TEST(OccurrenceMarkerTest, SplitsOnlyWhatItWrites) {
    struct Case {
        std::string marker;
        std::string id;
        std::size_t occurrence;
    };
    // The number in the marker counts from one and the occurrence from zero, so "DUP\n#12" is
    // occurrence 11; a first occurrence has no marker. Text the writer would not produce stays
    // whole as the ID with occurrence 0: the number 1, a leading zero, a sign, no digits or
    // something after them.
    const Case cases[] = {
        {"DUP", "DUP", 0},
        {"DUP\n#2", "DUP", 1},
        {"DUP\n#12", "DUP", 11},
        {"\n#2", "", 1},
        {"", "", 0},
        {"DUP\n#1", "DUP\n#1", 0},
        {"DUP\n#02", "DUP\n#02", 0},
        {"DUP\n#2x", "DUP\n#2x", 0},
        {"DUP\n#", "DUP\n#", 0},
        {"DUP\nx", "DUP\nx", 0},
        {"DUP#2", "DUP#2", 0},
        {"DUP\n#+3", "DUP\n#+3", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        std::string id;
        // Starts at a value no case expects, so that SplitMarker has to set the 0 itself.
        std::size_t occurrence = 99;
        SplitMarker(c.marker, id, occurrence);
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(occurrence, c.occurrence);
        // A text left whole rebuilds as itself with occurrence 0, so "DUP\n#02" is put through the
        // way back too.
        if (c.id + (c.occurrence > 0 ? "\n#" + std::to_string(c.occurrence + 1) : "") == c.marker) {
            EXPECT_EQ(OccurrenceMarker(c.id, c.occurrence), c.marker);
        }
    }
}

// The empty ID stands at rows 0 and 2 and DUP at 1, 3 and 4, so the repeats interleave. No two
// texts are alike, here or in the translation, so a unit on a wrong row shows.
const test::Entries kSource = {
    {"", "first empty"}, {"DUP", "one"}, {"", "second empty"}, {"DUP", "two"}, {"DUP", "three"}, {"zeta", "z"},
};

const test::Entries kTranslation = {
    {"", "ERSTE"}, {"DUP", "EINS"}, {"", "ZWEITE"}, {"DUP", "ZWEI"}, {"DUP", "DREI"}, {"zeta", "Z"},
};

struct FormatCase {
    const char* name;
    ExchangeFormat format;
};

const FormatCase kFormats[] = {
    {"po", ExchangeFormat::kPo},
    {"csv", ExchangeFormat::kCsv},
    {"tsv", ExchangeFormat::kTsv},
    {"xliff", ExchangeFormat::kXliff},
};

// Writes the catalog to a string and reads it back. The checks are EXPECT because an ASSERT
// returns without a value, which a function returning a Catalog cannot do.
Catalog ThroughFile(const Catalog& catalog, ExchangeFormat format) {
    std::ostringstream out;
    std::vector<std::string> warnings;
    EXPECT_TRUE(WriteExchange(out, catalog, format, "out", warnings).ok());
    std::istringstream in(out.str());
    Catalog read;
    const Status done = ReadExchange(in, format, "in", read, warnings);
    EXPECT_TRUE(done.ok()) << done.message;
    return read;
}

// Changes the table it is given, so callers fill it with the source rows first; units find their
// rows there by ID and occurrence.
Status ImportInto(const Catalog& catalog, StringTable& table, ImportCounts& counts) {
    ImportOptions options;
    options.intoTable = true;
    return ImportCatalog(catalog, CodePage(), options, "in", table, counts);
}

// The export pairs each source entry with the translation's entry of the same ID and
// occurrence, as the index of both tables pairs them: IDs repeated any number of times in
// either table, some in one only, the empty ID among them.
TEST(RepeatedIdTest, TheExportPairsEntriesAsTheIndexDoes) {
    std::uint64_t seed = 21;
    const auto next = [&](std::uint64_t most) {
        // Unsigned arithmetic wraps at 64 bits by definition. The low bits of such a generator
        // repeat quickly, so the result is taken from the high ones.
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        return (seed >> 33) % most;
    };
    for (int round = 0; round < 20; ++round) {
        test::Entries sourceEntries, translationEntries;
        for (int i = 0; i < 300; ++i)
            sourceEntries.push_back({"ID" + std::to_string(next(40)), "s" + std::to_string(i)});
        // Source IDs end at ID39, so an entry with ID40 to ID44 or the empty ID gets no pair. The
        // numbered texts are unique within a round, so a wrong pair cannot pass for the right one.
        for (int i = 0; i < 300; ++i)
            translationEntries.push_back(
                {next(45) == 0 ? "" : "ID" + std::to_string(next(45)), "t" + std::to_string(i)});
        const StringTable source = test::TableOf(sourceEntries);
        const StringTable translation = test::TableOf(translationEntries);
        const RowsById sourceRows(source);
        const std::vector<int> pairs = PairRows(source, sourceRows, RowsById(translation));
        std::vector<std::string> warnings;
        const Catalog catalog = CatalogOfTables(translation, &source, CodePage(), warnings);
        // Has to end the test on a mismatch, since the loop uses the unit's index for pairs as
        // well.
        ASSERT_EQ(catalog.units.size(), sourceEntries.size());
        std::size_t paired = 0;
        for (std::size_t row = 0; row < catalog.units.size(); ++row) {
            const ExchangeUnit& unit = catalog.units[row];
            EXPECT_EQ(unit.occurrence, sourceRows.OccurrenceOf(static_cast<int>(row)));
            const std::string expected =
                pairs[row] < 0 ? "" : translationEntries[static_cast<std::size_t>(pairs[row])].second;
            EXPECT_EQ(unit.target, expected) << "row " << row;
            paired += pairs[row] < 0 ? 0 : 1;
        }
        // A translation row serves at most one source row, so the entries left over are the total
        // less the pairs.
        EXPECT_EQ(warnings.size(), translationEntries.size() - paired) << "one for each entry the source lacks";
    }
}

// Reversed, sorted by ID, or cut to one unit, every unit lands on its own row.
TEST(RepeatedIdTest, EachUnitComesBackToItsOwnRowInAnyOrder) {
    const StringTable source = test::TableOf(kSource);
    const StringTable translation = test::TableOf(kTranslation);
    std::vector<std::string> warnings;
    const Catalog exported = CatalogOfTables(translation, &source, CodePage(), warnings);
    for (const FormatCase& format : kFormats) {
        SCOPED_TRACE(format.name);
        Catalog reversed = ThroughFile(exported, format.format);
        // The third DUP now comes before the first, so counting units as they arrive would put
        // DREI where EINS belongs.
        std::reverse(reversed.units.begin(), reversed.units.end());
        StringTable imported = test::TableOf(kSource);
        ImportCounts counts;
        ASSERT_TRUE(ImportInto(reversed, imported, counts).ok());
        EXPECT_EQ(test::EntriesOf(imported), kTranslation);
        EXPECT_EQ(counts.translated, kSource.size());

        Catalog third = ThroughFile(exported, format.format);
        // Unit 4 is the third DUP, occurrence 2. Alone in the catalog it would count as the first,
        // so its stored occurrence has to bring it to row 4.
        third.units = {third.units[4]};
        imported = test::TableOf(kSource);
        ASSERT_TRUE(ImportInto(third, imported, counts).ok());
        test::Entries expected = kSource;
        expected[4].second = "DREI";
        EXPECT_EQ(test::EntriesOf(imported), expected);
    }
}

TEST(RepeatedIdTest, AnOccurrenceTheTableLacksIsUnknownAndAUnitGivenTwiceIsTakenOnce) {
    Catalog catalog;
    catalog.units.push_back({"DUP", "one", "EINS", false, 2, 0, true});
    // Occurrence 3 asks for a fourth DUP where the table has three. The report counts from one,
    // hence "#4".
    catalog.units.push_back({"DUP", "four", "VIER", false, 3, 3, true});
    // Has the ID and occurrence of the first unit, so EINS stays and the warning names this one by
    // its place, 3, and its line, 4.
    catalog.units.push_back({"DUP", "one", "NOCHMAL", false, 4, 0, true});
    StringTable table = test::TableOf(kSource);
    ImportCounts counts;
    ASSERT_TRUE(ImportInto(catalog, table, counts).ok());
    EXPECT_EQ(test::EntriesOf(table)[1].second, "EINS");
    EXPECT_EQ(counts.unknownIds, std::vector<std::string>{"\"DUP\" #4"});
    EXPECT_EQ(counts.warnings,
              std::vector<std::string>{"entry 3 (ID \"DUP\") at line 4: the file gives this entry a second time; "
                                       "the later one is left out."});
}

// Ids of other tools' making and of our earlier files: "ID#N" beside the resname, an id
// without a resname, and an empty resname with its own id.
TEST(RepeatedIdTest, XliffIdsAndResnamesTellTheOccurrence) {
    // A number after "#" counts when the text before it equals the resname: "DUP#3" gives
    // occurrence 2, while "a#2" beside "b" gives 0. The third unit has no resname, so its id is
    // read as a marker; its line feed is written as a character reference because XML turns a
    // literal one in an attribute into a space.
    const std::string xliff =
        "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:1.2\" version=\"1.2\"><file><body>\n"
        "<trans-unit id=\"DUP#3\" resname=\"DUP\"><source>three</source></trans-unit>\n"
        "<trans-unit id=\"#2\" resname=\"\"><source>second empty</source></trans-unit>\n"
        "<trans-unit id=\"DUP&#10;#2\"><source>two</source></trans-unit>\n"
        "<trans-unit id=\"u7\" resname=\"zeta\"><source>z</source></trans-unit>\n"
        "<trans-unit id=\"a#2\" resname=\"b\"><source>b</source></trans-unit>\n"
        "</body></file></xliff>\n";
    std::istringstream in(xliff);
    Catalog catalog;
    std::vector<std::string> warnings;
    ASSERT_TRUE(ReadExchange(in, ExchangeFormat::kXliff, "in.xlf", catalog, warnings).ok());
    std::vector<std::pair<std::string, std::size_t>> keys;
    for (const ExchangeUnit& unit : catalog.units) keys.emplace_back(unit.id, unit.occurrence);
    EXPECT_EQ(keys, (std::vector<std::pair<std::string, std::size_t>>{
                        {"DUP", 2}, {"", 1}, {"DUP", 1}, {"zeta", 0}, {"b", 0}}));
}

}  // namespace
}  // namespace murvo::exchange
