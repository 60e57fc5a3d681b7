// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExchangeFormat.h"

#include <algorithm>

#include "AsciiCase.h"
#include "DelimitedFile.h"
#include "PoFile.h"
#include "XliffFile.h"

namespace murvo::exchange {

namespace {

// Fits the PO, delimited and XLIFF functions to the common pointer types and lists them in
// kFormats, one entry per format. The lookups by name, word or enum value search such a table, and
// the text builders walk it to make messages, usage lines and dialog filters. Apart from EntryOf
// and the two lookups that return an ExchangeFormat, these functions accept another span of
// entries, with kFormats as the declared default.
Delimiter WithGuard(Delimiter delimiter, const ExchangeOptions& options) {
    delimiter.formulaGuard = options.formulaGuard;
    return delimiter;
}

Status ReadPoStream(std::istream& in, const std::string& inName, UnitSink& units, std::vector<std::string>& warnings,
                    const ExchangeOptions&) {
    return ReadPo(in, inName, units, warnings);
}

// Having the path lets ReadPoFile read a regular file a second time with the library, where the
// stream form must keep a copy of the bytes as it reads.
Status ReadPoPath(const std::filesystem::path& file, UnitSink& units, std::vector<std::string>& warnings) {
    return ReadPoFile(file, file.string(), units, warnings);
}

// The table holds plain function pointers, which carry no state, so the template flag is fixed at
// compile time with one function for each value.
template <bool asTemplate>
Status WritePoAs(std::ostream& out, const CatalogHeader& header, UnitSource& units, const std::string& outName,
                 std::vector<std::string>& warnings, const ExchangeOptions&) {
    return WritePo(out, header, units, asTemplate, outName, warnings);
}

// The delimiter is bound by reference as a template argument, which needs an object with static
// storage such as kCsv. WithGuard changes a copy, so the shared constant keeps its own setting.
template <const Delimiter& kind>
Status ReadDelimitedAs(std::istream& in, const std::string& inName, UnitSink& units, std::vector<std::string>&,
                       const ExchangeOptions& options) {
    return ReadDelimited(in, WithGuard(kind, options), inName, units);
}

template <const Delimiter& kind>
Status WriteDelimitedAs(std::ostream& out, const CatalogHeader&, UnitSource& units, const std::string& outName,
                        std::vector<std::string>& warnings, const ExchangeOptions& options) {
    return WriteDelimited(out, units, WithGuard(kind, options), outName, warnings);
}

Status ReadXliffStream(std::istream& in, const std::string& inName, UnitSink& units, std::vector<std::string>&,
                       const ExchangeOptions&) {
    return ReadXliff(in, inName, units);
}

Status WriteXliffFor(std::ostream& out, const CatalogHeader& header, UnitSource& units, const std::string& outName,
                     std::vector<std::string>& warnings, const ExchangeOptions&) {
    // For PO the table entry fixes the flag; here it follows the source and is true when the units
    // have no targets.
    return WriteXliff(out, header, units, !units.HasTargets(), outName, warnings);
}

// Entries are filled by position, and members left off keep their defaults: no path reader, not a
// template. A format with one word leaves the second empty, and the loops over words skip it. The
// first word must be set, since FormatChoices and ExchangeFileFilter use it unchecked.
constexpr ExchangeFormatEntry kFormats[] = {
    {ExchangeFormat::kPo, {"po"}, "PO Files", ReadPoStream, WritePoAs<false>, ReadPoPath},
    {ExchangeFormat::kPot, {"pot"}, "PO Templates", ReadPoStream, WritePoAs<true>, ReadPoPath, true},
    {ExchangeFormat::kCsv, {"csv"}, "CSV Files", ReadDelimitedAs<kCsv>, WriteDelimitedAs<kCsv>},
    {ExchangeFormat::kTsv, {"tsv"}, "TSV Files", ReadDelimitedAs<kTsv>, WriteDelimitedAs<kTsv>},
    {ExchangeFormat::kXliff, {"xlf", "xliff"}, "XLIFF Files", ReadXliffStream, WriteXliffFor},
};

// Returns the first match in table order, or null. The pointer leads into `formats`, so the
// caller's entries must outlive it. Without the test for empty words, looking up an empty word
// would find the first entry with an unused slot.
template <class Matches>
const ExchangeFormatEntry* FindWord(std::span<const ExchangeFormatEntry> formats, Matches matches) {
    for (const ExchangeFormatEntry& entry : formats)
        for (std::string_view word : entry.words)
            if (!word.empty() && matches(word)) return &entry;
    return nullptr;
}

}  // namespace

std::span<const ExchangeFormatEntry> ExchangeFormats() { return kFormats; }

const ExchangeFormatEntry& EntryOf(ExchangeFormat format) {
    // The result is dereferenced without a check, so every ExchangeFormat value needs an entry in
    // kFormats.
    return *std::find_if(std::begin(kFormats), std::end(kFormats),
                         [format](const ExchangeFormatEntry& entry) { return entry.format == format; });
}

const ExchangeFormatEntry* FindFormatOfName(std::string_view name, std::span<const ExchangeFormatEntry> formats) {
    return FindWord(formats, [name](std::string_view word) {
        // The size test comes first because the subtraction is unsigned and would wrap for a short
        // name. Requiring the dot keeps "po" from matching inside a longer ending: for "a.xpo" the
        // index is 5 - 2 - 1 = 2, which holds 'x', so there is no match.
        return name.size() > word.size() && name[name.size() - word.size() - 1] == '.' &&
               EndsWithIgnoringCase(name, word);
    });
}

const ExchangeFormatEntry* FindFormat(std::string_view word, std::span<const ExchangeFormatEntry> formats) {
    // Compares exactly, so "PO" finds nothing here although a name ending in ".PO" does.
    return FindWord(formats, [word](std::string_view each) { return each == word; });
}

std::optional<ExchangeFormat> ExchangeFormatOfName(std::string_view name) {
    const ExchangeFormatEntry* entry = FindFormatOfName(name);
    return entry ? std::optional(entry->format) : std::nullopt;
}

std::optional<ExchangeFormat> ParseExchangeFormat(std::string_view word) {
    const ExchangeFormatEntry* entry = FindFormat(word);
    return entry ? std::optional(entry->format) : std::nullopt;
}

std::string FormatWords(std::span<const ExchangeFormatEntry> formats) {
    std::vector<std::string_view> words;
    for (const ExchangeFormatEntry& entry : formats)
        for (std::string_view word : entry.words)
            if (!word.empty()) words.push_back(word);
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // With three words, i = 1 adds a comma and i = 2, the last, adds "or". A single word gets
        // no separator, and no words give an empty text.
        if (i > 0) text += i + 1 == words.size() ? " or " : ", ";
        text += words[i];
    }
    return text;
}

std::string FormatChoices(FormatUse use, std::span<const ExchangeFormatEntry> formats) {
    std::string choices;
    for (const ExchangeFormatEntry& entry : formats) {
        // A path reader alone is enough for an import. With kFormats, kImport gives
        // "po|csv|tsv|xlf", as the template is left out.
        const bool offered = use == FormatUse::kWrite
                                 ? entry.write != nullptr
                                 : (entry.read != nullptr || entry.readFile != nullptr) && !entry.isTemplate;
        if (offered) choices += (choices.empty() ? "" : "|") + std::string(entry.words[0]);
    }
    return choices;
}

std::string ExchangeFileFilter(std::span<const ExchangeFormatEntry> formats) {
    std::string filter;
    for (const ExchangeFormatEntry& entry : formats) {
        std::string patterns;
        for (std::string_view word : entry.words)
            if (!word.empty()) patterns += (patterns.empty() ? "*." : ";*.") + std::string(word);
        // The label shows only the first word while the pattern lists them all. Each format closes
        // with a bar, the last one too.
        filter += std::string(entry.description) + " (*." + std::string(entry.words[0]) + ")|" + patterns + "|";
    }
    return filter;
}

}  // namespace murvo::exchange
