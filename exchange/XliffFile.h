// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Catalogs as XLIFF 1.2, read and written with libxml2: one trans-unit per unit, its id the
// unit's occurrence marker and its resname the entry's ID, with source and target, whitespace
// kept (xml:space="preserve").
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "Catalog.h"
#include "Status.h"

namespace murvo::exchange {

// A template (no translation at all) has no target elements. Otherwise a translated unit is
// approved with its target in state "translated" ("needs-review-translation" when fuzzy), an
// untranslated one has an empty target in state "needs-translation", so that translation tools
// count what `murvo stats` counts. A control character that XML cannot hold is left out with a
// warning naming the unit.
Status WriteXliff(std::ostream& out, const CatalogHeader& header, UnitSource& units, bool asTemplate,
                  const std::string& outName, std::vector<std::string>& warnings);
Status WriteXliff(std::ostream& out, const Catalog& catalog, bool asTemplate, const std::string& outName,
                  std::vector<std::string>& warnings);

// The trans-units in document order, the ID taken from resname (else id) and the occurrence
// from the id's marker. A target in state "new" or "needs-translation" is untranslated, one in
// a "needs-review-..." or "needs-..." state fuzzy. Refused, naming the file and the line: a file
// whose root is not an XLIFF 1.2 xliff element, malformed XML or any error libxml2 reports, an
// entity that expands past a budget of four times the file's size (at least 1 MiB), and in a
// unit an undefined or external entity or an inline element with no text to place (x, bx, ex,
// ph, bpt, ept, it); the text of g and mrk is taken.
Status ReadXliff(std::istream& in, const std::string& inName, UnitSink& units);
Status ReadXliff(std::istream& in, const std::string& inName, Catalog& catalog);

}  // namespace murvo::exchange
