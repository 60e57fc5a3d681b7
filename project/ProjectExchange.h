// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a project adds to the exchange files and takes back from them: each entry's note and
// review state, and the limits a translation exceeds.
#include <span>
#include <vector>

#include "Catalog.h"
#include "CodePage.h"
#include "LengthLimits.h"
#include "Project.h"

namespace murvo::project {

// The source's rows paired with the translation's, the key of everything else here.
struct PairedTables {
    const StringTable& source;
    const exchange::RowsById& sourceRows;
    const StringTable& translation;
    // The translation's row of each source row, or -1.
    std::span<const int> translationRowOf;

    // The translation of the source's `row`, or none.
    std::optional<std::string_view> TranslationOf(int row) const;
};

// Gives the units of `catalog`, the source's entries in order as CatalogOfTables makes them,
// their notes and states (PO's fuzzy flag for a draft or an entry that needs review). An
// untranslated entry has no translation; a translation that is the same as its source is
// written as a translation unless its entry is untranslated.
void AnnotateCatalog(const Project& project, const PairedTables& tables, exchange::Catalog& catalog);

// Takes each unit's note, and for a unit that carries a translation its state: the file's
// own where it has one (XLIFF), else approved, or for a fuzzy one a draft (an entry that needs
// review keeps that). `tables` hold the translation as imported, whose texts an approval keeps.
// Writes every change in one transaction; `changed` receives their number.
Status ImportReview(Project& project, const PairedTables& tables, const exchange::Catalog& catalog,
                    const exchange::CodePage& codePage, std::size_t& changed);

// An entry whose translation exceeds a limit on bytes, lines or pixels.
struct LimitProblem {
    int sourceRow = -1;
    LimitFigure figure;
};
// Every such problem in the source's order; growth is the check's own.
std::vector<LimitProblem> CheckLimits(const ProjectSettings& settings, const PairedTables& tables,
                                      const TextWidth* width);

}  // namespace murvo::project
