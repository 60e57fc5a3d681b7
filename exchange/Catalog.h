// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What an exchange file holds: one unit per entry, its texts in UTF-8 with the control codes
// shown as markup tags, as a translator's tool reads them.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace murvo::exchange {

// How far a translator has taken an entry, as a project keeps it and XLIFF's target state and
// PO's fuzzy flag carry it.
enum class ReviewState : unsigned char { kUntranslated, kDraft, kNeedsReview, kApproved };

struct ExchangeUnit {
    // The entry's ID exactly.
    std::string id;
    std::string source;
    // Empty while the entry is untranslated.
    std::string target;
    bool fuzzy = false;
    // Where the unit was read (a PO line, a CSV row), for messages; 0 when written by us.
    std::size_t line = 0;
    // Which of the entries with this ID the unit is (from 0, in the table's order), as its
    // occurrence marker tells: a repeated ID comes back to its own row whatever the file's order.
    std::size_t occurrence = 0;
    // Whether the file gives a source text at all (a CSV file may have no Source column).
    bool hasSource = true;
    // A translator's note (UTF-8): PO's translator comment, XLIFF's <note>.
    std::string note = {};
    // The unit's review state where the file carries one (XLIFF's target state); written only
    // where it is set.
    std::optional<ReviewState> review = std::nullopt;
};

struct Catalog {
    std::vector<ExchangeUnit> units;
    // The language of the translations ("de"), or empty.
    std::string language;
    // The name of the table the source texts came from, for the file's header.
    std::string sourceName;
};

// The key that carries an ID and its occurrence through every exchange format (PO msgctxt,
// XLIFF id, the CSV and TSV ID column): the ID itself for its first occurrence, then the ID, a
// line feed, "#" and the occurrence counted from 1 ("MENU\n#2"). No table that can be exported
// has a line feed in an ID, so the marker is never taken for another ID.
std::string OccurrenceMarker(std::string_view id, std::size_t occurrence);
// The ID and occurrence a marker names. A text whose part after the line feed is not "#N"
// with N from 2 is an ID of its own, occurrence 0.
void SplitMarker(std::string_view marker, std::string& id, std::size_t& occurrence);
// The unit's ID and occurrence as the user reads them: `"MENU"`, or `"MENU" #2`.
std::string MarkerName(const ExchangeUnit& unit);

// `entry 3 (ID "MENU_START") at line 12`, the unit being the file's `index`-th (from 0); without
// the line when it is not known.
std::string UnitName(const ExchangeUnit& unit, std::size_t index);

// Whether `language` can name a language in a file's header: a BCP 47 or POSIX locale tag, made
// of ASCII letters, digits, "-", "_" and "@", and not empty.
bool IsLanguageTag(std::string_view language);

}  // namespace murvo::exchange
