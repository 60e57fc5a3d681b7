// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Catalogs as gettext PO files: msgctxt the entry's ID, msgid the source text, msgstr the
// translation. Written and read by our own streaming code, which escapes and wraps as gettext's
// tools do; a file outside what our reader knows is read by GNU gettext's libgettextpo.
#include <filesystem>
#include <istream>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Catalog.h"
#include "Status.h"

namespace murvo::exchange {

// A header with the UTF-8 charset and the catalog's language, then one message per unit in the
// catalog's order, byte for byte as `msgcat` would write them; a template leaves every msgstr
// empty, as does a translation equal to its source (untranslated). A later unit with an ID
// already seen gets a msgctxt of its own (the ID, a line feed, "#" and its number), since gettext
// takes a msgctxt and msgid pair once only. A NUL, which a PO string cannot hold, is left out
// with a warning; a byte 0x04, which gettext reads as the end of a msgctxt, is refused, naming
// the entry, before anything is written. The header's values have their control characters
// spelled out, so that none starts a header line of its own.
// Given its units a batch at a time, it refuses a batch before writing any of it; a whole catalog
// is refused before anything is written.
Status WritePo(std::ostream& out, const CatalogHeader& header, UnitSource& units, bool asTemplate,
               const std::string& outName, std::vector<std::string>& warnings);
Status WritePo(std::ostream& out, const Catalog& catalog, bool asTemplate, const std::string& outName,
               std::vector<std::string>& warnings);
// The refusal WritePo makes before writing, naming the first unit holding a byte 0x04; `first`
// is the file's index of the first of `units`.
Status RefuseWhatPoCannotHold(std::span<const ExchangeUnit> units, std::size_t first, bool asTemplate,
                              const std::string& outName);
Status RefuseWhatPoCannotHold(const Catalog& catalog, bool asTemplate, const std::string& outName);

// The messages of a PO file in its order, converted to UTF-8 from the charset its header names;
// the header and obsolete messages are left out, fuzzy ones marked. A message without msgctxt
// is left out with a warning; a message with plural forms is refused, naming it. The message of
// a syntax error names the file and the line. Our reader takes the file a block at a time; the
// library, which holds it whole, reads it from its path (a stream read once, from a copy made
// while ours read it). The library running out of memory throws std::bad_alloc.
Status ReadPoFile(const std::filesystem::path& file, const std::string& inName, UnitSink& units,
                  std::vector<std::string>& warnings);
Status ReadPo(std::istream& in, const std::string& inName, UnitSink& units, std::vector<std::string>& warnings);

// The two readers behind ReadPoFile, apart, so that the tests can hold ours against the library.
// Ours reads the common case (a UTF-8 file, the usual escapes, no message twice) and returns
// false, `catalog` untouched, for any other file, which the library then reads.
bool ReadPoTextQuickly(std::string_view text, const std::string& inName, Catalog& catalog,
                       std::vector<std::string>& warnings, Status& status);
Status ReadPoFileWithLibrary(const std::filesystem::path& file, const std::string& inName, UnitSink& units,
                             std::vector<std::string>& warnings);
Status ReadPoFileWithLibrary(const std::filesystem::path& file, const std::string& inName, Catalog& catalog,
                             std::vector<std::string>& warnings);

}  // namespace murvo::exchange
