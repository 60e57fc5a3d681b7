// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What an exchange file holds: one unit per entry, its texts in UTF-8 with the control codes
// shown as markup tags, as a translator's tool reads them.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace murvo::exchange {

// How far a translator has taken an entry, as a project keeps it and XLIFF's target state and
// PO's fuzzy flag carry it.
enum class ReviewState : unsigned char { kUntranslated, kDraft, kNeedsReview, kApproved };

struct ExchangeUnit {
    // The entry's ID exactly; a repeated ID stays a unit of its own, its place among the units
    // with that ID telling which entry it is.
    std::string id;
    std::string source;
    // Empty while the entry is untranslated.
    std::string target;
    bool fuzzy = false;
    // Where the unit was read (a PO line, a CSV row), for messages; 0 when written by us.
    std::size_t line = 0;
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

// `entry 3 (ID "MENU_START") at line 12`, the unit being the file's `index`-th (from 0); without
// the line when it is not known.
std::string UnitName(const ExchangeUnit& unit, std::size_t index);

}  // namespace murvo::exchange
