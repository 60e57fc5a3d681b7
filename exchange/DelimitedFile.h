// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Catalogs as CSV (comma) or TSV (tab) files after RFC 4180: a header row "ID,Source,Target",
// then one row per unit; a field holding the delimiter, a quote or a line break is quoted, its
// quotes doubled; rows end with CR LF.
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "Catalog.h"
#include "Status.h"

namespace murvo::exchange {

struct Delimiter {
    char separator = ',';
    // A UTF-8 byte order mark first, so that spreadsheet programs take the file as UTF-8.
    bool byteOrderMark = true;
    // Writes a cell that a spreadsheet would run as a formula after an apostrophe, which
    // spreadsheets take for "text", and takes that apostrophe away again on reading.
    bool formulaGuard = false;
};
inline constexpr Delimiter kCsv{',', true};
inline constexpr Delimiter kTsv{'\t', false};

// Without formulaGuard, `warnings` is told once how many cells a spreadsheet would run as a
// formula: those starting with =, +, - or @ and something other than a space.
Status WriteDelimited(std::ostream& out, const Catalog& catalog, Delimiter delimiter, const std::string& outName,
                      std::vector<std::string>& warnings);

// Takes the columns by the names in the first row (ID, Source, Target, in any order and case;
// Source may be missing). The encoding comes from the byte order mark (UTF-8 without one, or
// UTF-16 as spreadsheets save "Unicode text"), and the separator from the first row: the
// delimiter's own, or else ";" (as spreadsheets in most of Europe save CSV), "," or tab,
// whichever names the columns. Rows may end with LF alone, and a row with no fields is skipped.
// A quoted field left open is refused, naming its line.
Status ReadDelimited(std::istream& in, Delimiter delimiter, const std::string& inName, Catalog& catalog);

}  // namespace murvo::exchange
