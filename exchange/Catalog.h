// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What an exchange file holds: one unit per entry, its texts in UTF-8 with the control codes
// shown as markup tags, as a translator's tool reads them.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Status.h"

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

// What a file says about its units as a whole, in its header.
struct CatalogHeader {
    // The language of the translations ("de"), or empty.
    std::string language;
    // The name of the table the source texts came from, for the file's header.
    std::string sourceName;
};

struct Catalog : CatalogHeader {
    std::vector<ExchangeUnit> units;
};

// Takes a file's units one at a time, in the file's order, as its reader finds them, so that
// no one need hold the whole catalog.
class UnitSink {
public:
    virtual ~UnitSink() = default;
    // The language the file's header names.
    virtual void SetLanguage(std::string language) = 0;
    // A failure ends the read with it.
    virtual Status Take(ExchangeUnit&& unit) = 0;
    // Another reader takes the file over from its beginning: every unit taken is forgotten. A
    // failure ends the read with it.
    virtual Status Restart() = 0;
};

// Gives a file's units to its writer a batch at a time, in order, so that no one need hold
// them all; an empty batch ends them.
class UnitSource {
public:
    virtual ~UnitSource() = default;
    // The next units, `most` of them or fewer.
    virtual std::span<const ExchangeUnit> Next(std::size_t most) = 0;
    // Whether any unit has a translation (an XLIFF file without one is written as a template).
    virtual bool HasTargets() const = 0;
};

// The units of a catalog held whole, as one batch.
class HeldUnits final : public UnitSource {
public:
    explicit HeldUnits(const Catalog& catalog) : catalog_(catalog) {}
    std::span<const ExchangeUnit> Next(std::size_t most) override;
    bool HasTargets() const override;

private:
    const Catalog& catalog_;
    std::size_t given_ = 0;
};

// A batch worth asking a source for when writing unit by unit: enough that a batch's overhead
// is nothing, few enough that a batch's texts are little beside the tables.
inline constexpr std::size_t kUnitBatch = std::size_t{1} << 14;

// Collects a file's units into a catalog.
class CatalogFiller final : public UnitSink {
public:
    explicit CatalogFiller(Catalog& catalog) : catalog_(catalog) {}
    void SetLanguage(std::string language) override { catalog_.language = std::move(language); }
    Status Take(ExchangeUnit&& unit) override;
    Status Restart() override {
        catalog_ = {};
        return Status::Ok();
    }

private:
    Catalog& catalog_;
};

// Reads with `read`, given a sink, into a catalog of its own, which takes the place of
// `catalog` once the read succeeded.
template <typename Read>
Status ReadIntoCatalog(Catalog& catalog, Read read) {
    Catalog parsed;
    CatalogFiller filler(parsed);
    Status status = read(static_cast<UnitSink&>(filler));
    if (status.ok()) catalog = std::move(parsed);
    return status;
}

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
