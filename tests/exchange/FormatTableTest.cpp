// SPDX-License-Identifier: GPL-3.0-or-later
// The table of exchange formats: the names, the messages, the file dialogs' filter and the
// reads and writes all come from it, so that a format is added with one entry.
#include <gtest/gtest.h>

#include <istream>
#include <ostream>
#include <vector>

#include "ExchangeFile.h"
#include "ExchangeFormat.h"
#include "FileTestSupport.h"

namespace murvo::exchange {
namespace {

// A format of our own for the test: one "ID=translation" line a unit.
Status ReadKeyValue(std::istream& in, const std::string&, UnitSink& units, std::vector<std::string>&,
                    const ExchangeOptions&) {
    for (std::string line; std::getline(in, line);) {
        // The first '=' ends the ID, so "A=b=c" gives the ID "A" and the translation "b=c". The
        // source stays empty, as the format has no place for it, and a failed Take ends the read
        // with its status.
        const std::size_t equals = line.find('=');
        if (Status taken = units.Take({line.substr(0, equals), {}, line.substr(equals + 1)}); !taken.ok()) return taken;
    }
    return Status::Ok();
}

Status WriteKeyValue(std::ostream& out, const CatalogHeader&, UnitSource& units, const std::string&,
                     std::vector<std::string>&, const ExchangeOptions&) {
    // An empty batch means the end of the units, so Next is called before the first round and
    // again after each one.
    for (std::span<const ExchangeUnit> batch = units.Next(kUnitBatch); !batch.empty(); batch = units.Next(kUnitBatch))
        for (const ExchangeUnit& unit : batch) out << unit.id << '=' << unit.target << '\n';
    return Status::Ok();
}

// The editor's and the tool's formats, and one entry more.
std::vector<ExchangeFormatEntry> WithKeyValue() {
    // A copy, so the built-in table stays as it is; the new entry goes last, where the test takes
    // it with back().
    std::vector<ExchangeFormatEntry> formats(ExchangeFormats().begin(), ExchangeFormats().end());
    // The cast gives the entry a format value without a change to the enum.
    formats.push_back({static_cast<ExchangeFormat>(100), {"kv"}, "Key Value Files", ReadKeyValue, WriteKeyValue});
    return formats;
}

TEST(FormatTableTest, TheMessagesAndTheFilterComeFromTheTable) {
    // The words name both "xlf" and "xliff", while the choices below give one word a format, its
    // first.
    EXPECT_EQ(FormatWords(), "po, pot, csv, tsv, xlf or xliff");
    EXPECT_EQ(FormatChoices(FormatUse::kWrite), "po|pot|csv|tsv|xlf");
    EXPECT_EQ(FormatChoices(FormatUse::kImport), "po|csv|tsv|xlf") << "a template holds no translations";
    // A second extension joins its format's pattern after a ';', while the label in brackets shows
    // the first one alone.
    EXPECT_EQ(ExchangeFileFilter(),
              "PO Files (*.po)|*.po|PO Templates (*.pot)|*.pot|CSV Files (*.csv)|*.csv|"
              "TSV Files (*.tsv)|*.tsv|XLIFF Files (*.xlf)|*.xlf;*.xliff|");
    // The extension of a file name matches in either case, unlike a format word.
    EXPECT_EQ(ExchangeFormatOfName("de.XLIFF"), ExchangeFormat::kXliff);
    EXPECT_EQ(ExchangeFormatOfName("de.pot"), ExchangeFormat::kPot);
    EXPECT_EQ(ExchangeFormatOfName("depot"), std::nullopt) << "an extension follows a dot";
    EXPECT_EQ(ParseExchangeFormat("xlf"), ExchangeFormat::kXliff);
    EXPECT_EQ(ParseExchangeFormat("PO"), std::nullopt) << "a word is given as it is listed";
}

TEST(FormatTableTest, AFormatAddedInOneEntryIsNamedFilteredReadAndWritten) {
    const std::vector<ExchangeFormatEntry> formats = WithKeyValue();
    const ExchangeFormatEntry& keyValue = formats.back();
    // The lookups must return this very entry, not an equal copy, so the vector must not grow once
    // the reference is taken.
    EXPECT_EQ(FindFormatOfName("de.KV", formats), &keyValue);
    EXPECT_EQ(FindFormat("kv", formats), &keyValue);
    EXPECT_EQ(FindFormatOfName("de.kv"), nullptr) << "the built-in table does not hold it";
    EXPECT_EQ(FormatWords(formats), "po, pot, csv, tsv, xlf, xliff or kv");
    EXPECT_EQ(FormatChoices(FormatUse::kImport, formats), "po|csv|tsv|xlf|kv");
    EXPECT_TRUE(ExchangeFileFilter(formats).ends_with("|Key Value Files (*.kv)|*.kv|"));

    test::TempFolder folder;
    Catalog catalog;
    catalog.units = {{"MENU_START", "Start", "Beginnen"}, {"QUIT", "Quit", "Ende"}};
    std::vector<std::string> warnings;
    // The entry itself is passed, as the built-in table holds none for it.
    ASSERT_TRUE(WriteExchangeFile(folder / "de.kv", catalog, keyValue, warnings).ok());
    EXPECT_EQ(test::ReadBytes(folder / "de.kv"), "MENU_START=Beginnen\nQUIT=Ende\n");
    Catalog read;
    ASSERT_TRUE(ReadExchangeFile(folder / "de.kv", keyValue, read, warnings).ok());
    ASSERT_EQ(read.units.size(), 2u);
    EXPECT_EQ(read.units[1].id, "QUIT");
    EXPECT_EQ(read.units[1].target, "Ende");
}

}  // namespace
}  // namespace murvo::exchange
