// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Between string tables (bytes in a code page, control codes as bytes) and catalogs (UTF-8,
// control codes as markup tags): the export's and the import's halves that every exchange
// format shares.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Catalog.h"
#include "CodePage.h"
#include "RowsById.h"
#include "Status.h"
#include "StringTable.h"
#include "TextChanges.h"

namespace murvo::exchange {

// The catalog of a translation: the entries of `source`, in its order, each with the Value of
// the entry of `translation` that has its ID (and occurrence) as target; a Value that is empty
// or the same as its source is left untranslated (no target). Without a source, `translation`
// is the source and every target is empty (a template). `warnings` receives each text that
// cannot come back as it is: a Value holding tag text, an empty translation of a non-empty
// source (shown as untranslated), an entry of the translation the source lacks.
Catalog CatalogOfTables(const StringTable& translation, const StringTable* source, const CodePage& codePage,
                        std::vector<std::string>& warnings);

// The same units made from the tables a batch at a time as a writer asks for them, so that the
// catalog is never held whole; the warnings come as the units are made, those of the
// translation's entries the source lacks after the last batch. The tables must outlive it.
class TableUnits final : public UnitSource {
public:
    TableUnits(const StringTable& translation, const StringTable* source, const CodePage& codePage,
               std::vector<std::string>& warnings);
    std::span<const ExchangeUnit> Next(std::size_t most) override;
    bool HasTargets() const override;
    // The first unit holding `byte` in its ID, its source text or (with `inTargets`) its
    // translation, with its index; none when no unit does. Asked of the tables' bytes, which
    // keep such a control byte as it is, without making the units.
    std::optional<std::pair<std::size_t, ExchangeUnit>> FirstUnitHolding(char byte, bool inTargets) const;

private:
    ExchangeUnit UnitAt(int row, std::vector<std::string>* warnings) const;
    // The translation's text for source row `row`, when it has one.
    std::optional<std::string_view> TargetOf(int row) const;

    const StringTable& translation_;
    const StringTable* source_;
    const StringTable& sourceTable_;
    const CodePage& codePage_;
    std::vector<std::string>& warnings_;
    // Each source row's occurrence of its ID, and the translation's row that pairs with it (or
    // -1).
    std::vector<std::uint32_t> occurrences_;
    std::vector<int> targets_;
    std::vector<bool> taken_;
    int next_ = 0;
    bool ended_ = false;
    std::vector<ExchangeUnit> batch_;
};

struct ImportOptions {
    // Takes fuzzy translations as well.
    bool takeFuzzy = false;
    // Starts from the table's own entries and order, replacing each Value the catalog
    // translates; otherwise the table becomes the catalog's entries in its order.
    bool intoTable = false;
    // The table the file's source texts were exported from, when known: a unit whose source
    // text is not this table's text for its ID and occurrence is left out (untranslated) and
    // named, unless keepChangedSource.
    const StringTable* source = nullptr;
    bool keepChangedSource = false;
    // When given, an import into the table changes it as each unit comes, not once the whole
    // file proved importable, and reads it afresh with this when the reader starts over: for
    // a table that is thrown away when the import fails, which then holds half of it. No Value
    // from before is kept.
    std::function<Status(StringTable&)> readTableAgain;
    // About how many bytes of text the import brings (the file's size, say), for the table to
    // make room for them at once rather than grow by copies of itself.
    std::uint64_t expectedTextBytes = 0;
};

struct ImportCounts {
    std::size_t translated = 0;
    std::size_t untranslated = 0;
    std::size_t fuzzy = 0;
    // The units that came to an entry: found in the table (with intoTable) and not left out
    // for a changed source.
    std::size_t matched = 0;
    // The units whose source text changed since the export, taken or left out.
    std::size_t sourceChanged = 0;
    // The units the table has no entry for, with intoTable, as MarkerName shows them.
    std::vector<std::string> unknownIds;
    // One line per unit worth a look: a source text that changed, a unit the file gives twice
    // (the later is left out), a translation holding text that reads as a tag but is none.
    std::vector<std::string> warnings;
};

// The units of `catalog` whose source text differs from `source`'s text for the unit's ID and
// occurrence, by index; a unit `source` lacks, or that gives no source text, is not compared.
std::vector<std::size_t> ChangedSourceUnits(const Catalog& catalog, const StringTable& source,
                                            const CodePage& codePage);

// The refusal to export `table` (named `tableName`) when it cannot be saved: a text holding a
// CR (from a text file, the lone CR of an ID line, which shifted every later entry), an ID
// holding a line feed, or a table too large for a game file. Ok otherwise.
Status RefuseUnexportableTable(const StringTable& table, const std::string& tableName);

// The catalog's translations into `table`, tags turned into codes and texts into `codePage`.
// Refused, leaving `table` as it was, when a text holds a character the code page cannot
// hold: the message names `inName`, each such unit and the character. With intoTable,
// `before` (when given) receives each Value the import changed with what it held before, in
// the order the changes were made, so that they can be undone.
Status ImportCatalog(const Catalog& catalog, const CodePage& codePage, const ImportOptions& options,
                     const std::string& inName, StringTable& table, ImportCounts& counts,
                     TextChanges* before = nullptr);

// The same import taking the units as a reader finds them, so that the catalog is never held
// whole: what each unit changes is kept compactly (its row and its text in the code page) until
// Finish makes the changes, or refuses them all. The table, the options' source and `counts`
// must outlive it.
class TableImport final : public UnitSink {
public:
    TableImport(const CodePage& codePage, const ImportOptions& options, std::string inName, StringTable& table,
                ImportCounts& counts, TextChanges* before = nullptr);
    ~TableImport() override;
    void SetLanguage(std::string) override {}
    Status Take(ExchangeUnit&& unit) override { return Add(unit); }
    Status Restart() override;
    Status Add(const ExchangeUnit& unit);
    Status Finish();

private:
    struct State;
    void Begin();

    const CodePage& codePage_;
    const ImportOptions& options_;
    std::string inName_;
    StringTable& table_;
    ImportCounts& counts_;
    TextChanges* before_;
    std::unique_ptr<State> state_;
};

}  // namespace murvo::exchange
