// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Between string tables (bytes in a code page, control codes as bytes) and catalogs (UTF-8,
// control codes as markup tags): the export's and the import's halves that every exchange
// format shares.
#include <cstddef>
#include <string>
#include <vector>

#include "Catalog.h"
#include "CodePage.h"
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

}  // namespace murvo::exchange
