// SPDX-License-Identifier: GPL-3.0-or-later
#include "Catalog.h"

#include <algorithm>
#include <charconv>

#include "FileMessages.h"

namespace murvo::exchange {

namespace {

// Turns an ID and its occurrence into one key and back, names units for messages, and passes units
// between a catalog held in memory and code that works through UnitSource and UnitSink.
// OccurrenceMarker and SplitMarker undo each other for an ID without a line feed and have to
// change together: the occurrence is stored from 0 but written from 1. HeldUnits keeps its place
// between calls, so one object serves one pass.
constexpr std::string_view kOccurrenceStart = "\n#";

}  // namespace

std::string OccurrenceMarker(std::string_view id, std::size_t occurrence) {
    std::string marker(id);
    if (occurrence > 0) {
        marker += kOccurrenceStart;
        marker += std::to_string(occurrence + 1);
    }
    return marker;
}

void SplitMarker(std::string_view marker, std::string& id, std::size_t& occurrence) {
    const std::size_t lineFeed = marker.find('\n');
    occurrence = 0;
    if (lineFeed != std::string_view::npos && marker.substr(lineFeed).starts_with(kOccurrenceStart)) {
        const std::string_view digits = marker.substr(lineFeed + kOccurrenceStart.size());
        std::size_t number = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        // A leading zero is refused so that an occurrence has a single spelling: "MENU\n#2" gives
        // "MENU" and occurrence 1, while "MENU\n#02" stays an ID of its own.
        const bool plain = !digits.empty() && digits.front() != '0' && digits.front() != '+';
        // A number too large for size_t sets `error`, and text after the digits, as in "#2a",
        // leaves `end` short; either way the whole marker becomes the ID.
        if (plain && error == std::errc() && end == digits.data() + digits.size() && number >= 2) {
            id.assign(marker.substr(0, lineFeed));
            occurrence = number - 1;
            return;
        }
    }
    id.assign(marker);
}

std::string MarkerName(const ExchangeUnit& unit) {
    std::string name = "\"" + unit.id + "\"";
    if (unit.occurrence > 0) name += " #" + std::to_string(unit.occurrence + 1);
    return name;
}

std::string UnitName(const ExchangeUnit& unit, std::size_t index) {
    std::string name = EntryName(index, unit.id);
    if (unit.occurrence > 0) name += " #" + std::to_string(unit.occurrence + 1);
    if (unit.line != 0) name += " at line " + std::to_string(unit.line);
    return name;
}

std::span<const ExchangeUnit> HeldUnits::Next(std::size_t most) {
    const std::span<const ExchangeUnit> rest = std::span(catalog_.units).subspan(given_);
    // With 5 units and `most` 3, the calls give 3, 2 and then 0 units. The spans point into the
    // catalog, so its units must not change while a batch is in use.
    const std::span<const ExchangeUnit> batch = rest.first(std::min(most, rest.size()));
    given_ += batch.size();
    return batch;
}

bool HeldUnits::HasTargets() const {
    return std::any_of(catalog_.units.begin(), catalog_.units.end(),
                       [](const ExchangeUnit& unit) { return !unit.target.empty(); });
}

Status CatalogFiller::Take(ExchangeUnit&& unit) {
    catalog_.units.push_back(std::move(unit));
    return Status::Ok();
}

bool IsLanguageTag(std::string_view language) {
    return !language.empty() && std::all_of(language.begin(), language.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == '@';
    });
}

}  // namespace murvo::exchange
