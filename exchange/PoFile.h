// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Catalogs as gettext PO files, read and written by GNU gettext's libgettextpo: msgctxt the
// entry's ID, msgid the source text, msgstr the translation.
#include <filesystem>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "Catalog.h"
#include "Status.h"

namespace murvo::exchange {

// A header with the UTF-8 charset and the catalog's language, then one message per unit in the
// catalog's order; a template leaves every msgstr empty. The msgctxt is the unit's occurrence
// marker: a later occurrence of an ID gets one of its own (the ID, a line feed, "#" and its
// number), since gettext takes a msgctxt and msgid pair once only. A NUL, which a PO string cannot hold, is left out
// with a warning.
Status WritePo(std::ostream& out, const Catalog& catalog, bool asTemplate, const std::string& outName,
               std::vector<std::string>& warnings);

// The messages of a PO file in its order, converted to UTF-8 from the charset its header names;
// the header and obsolete messages are left out, fuzzy ones marked. A message without msgctxt
// is left out with a warning. The message of a syntax error names the file and the line.
Status ReadPoFile(const std::filesystem::path& file, const std::string& inName, Catalog& catalog,
                  std::vector<std::string>& warnings);
Status ReadPo(std::istream& in, const std::string& inName, Catalog& catalog, std::vector<std::string>& warnings);

}  // namespace murvo::exchange
