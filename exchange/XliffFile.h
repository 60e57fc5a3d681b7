// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Catalogs as XLIFF 1.2, read and written with libxml2: one trans-unit per unit, its id and
// resname the entry's ID, with source and target, whitespace kept (xml:space="preserve").
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "Catalog.h"
#include "Status.h"

namespace murvo::exchange {

// A template (no translation at all) has no target elements. A repeated ID keeps its resname
// and gets an id of its own ("ID#2"), since ids are unique within a file. A control character
// that XML cannot hold is left out with a warning naming the unit.
Status WriteXliff(std::ostream& out, const Catalog& catalog, bool asTemplate, const std::string& outName,
                  std::vector<std::string>& warnings);

// The trans-units in document order, the ID taken from resname (else id). A target in state
// "new" or "needs-translation" is untranslated, one in a "needs-review-..." or "needs-..."
// state fuzzy. The message of a malformed file names the file and the line.
Status ReadXliff(std::istream& in, const std::string& inName, Catalog& catalog);

}  // namespace murvo::exchange
