// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The exchange file formats, in one table: each format's words and extensions, what the file
// dialogs call it, and the functions that read and write it. The tool's messages, the file
// dialogs' filters and the dispatch of reads and writes are all derived from the table, so that
// a format added later is one entry.
#include <array>
#include <filesystem>
#include <istream>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Catalog.h"
#include "Status.h"

namespace murvo::exchange {

enum class ExchangeFormat { kPo, kPot, kCsv, kTsv, kXliff };

struct ExchangeOptions {
    // CSV and TSV: a cell a spreadsheet would run as a formula goes out behind an apostrophe,
    // which reading takes away again.
    bool formulaGuard = false;
};

// Readers give the units to `units` as they read them; writers take them from `units` a batch
// at a time, so that neither need hold a whole catalog.
using FormatReader = Status (*)(std::istream& in, const std::string& inName, UnitSink& units,
                                std::vector<std::string>& warnings, const ExchangeOptions& options);
using FormatFileReader = Status (*)(const std::filesystem::path& file, UnitSink& units,
                                    std::vector<std::string>& warnings);
using FormatWriter = Status (*)(std::ostream& out, const CatalogHeader& header, UnitSource& units,
                                const std::string& outName, std::vector<std::string>& warnings,
                                const ExchangeOptions& options);

struct ExchangeFormatEntry {
    ExchangeFormat format;
    // The words --format takes, each also an extension the format is known by; the first is
    // the one shown.
    std::array<std::string_view, 2> words;
    // What the file dialogs call it: "PO Files".
    std::string_view description;
    FormatReader read;
    FormatWriter write;
    // Reads a file by its path, where the format's library wants one; null: `read` on a stream.
    FormatFileReader readFile = nullptr;
    // A template (.pot) is written without translations, and not offered for an import.
    bool isTemplate = false;
};

// The formats the editor and the tool know, in the order the dialogs list them.
std::span<const ExchangeFormatEntry> ExchangeFormats();
const ExchangeFormatEntry& EntryOf(ExchangeFormat format);

// By the name's extension (.po, .pot, .csv, .tsv, .xlf, .xliff, in any case), or by a word.
const ExchangeFormatEntry* FindFormatOfName(std::string_view name,
                                            std::span<const ExchangeFormatEntry> formats = ExchangeFormats());
const ExchangeFormatEntry* FindFormat(std::string_view word,
                                      std::span<const ExchangeFormatEntry> formats = ExchangeFormats());
std::optional<ExchangeFormat> ExchangeFormatOfName(std::string_view name);
std::optional<ExchangeFormat> ParseExchangeFormat(std::string_view word);

// Every word of the formats for a message: "po, pot, csv, tsv, xlf or xliff".
std::string FormatWords(std::span<const ExchangeFormatEntry> formats = ExchangeFormats());
// The formats' first words for a usage line, "po|pot|csv|tsv|xlf": those written, or those
// whose translations are imported.
enum class FormatUse { kWrite, kImport };
std::string FormatChoices(FormatUse use, std::span<const ExchangeFormatEntry> formats = ExchangeFormats());
// The file dialogs' filter: "PO Files (*.po)|*.po|...|XLIFF Files (*.xlf)|*.xlf;*.xliff|".
std::string ExchangeFileFilter(std::span<const ExchangeFormatEntry> formats = ExchangeFormats());

}  // namespace murvo::exchange
