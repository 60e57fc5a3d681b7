// SPDX-License-Identifier: GPL-3.0-or-later
#include "TableCatalog.h"

#include <optional>
#include <utility>

#include "FileMessages.h"
#include "Markup.h"
#include "RowsById.h"

namespace murvo::exchange {

namespace {

constexpr std::size_t kListedProblems = 20;

std::string Tagged(std::string_view value, const CodePage& codePage) { return codePage.ToUtf8(CodesToTags(value)); }

constexpr const char* kTagTextFate = "which comes back as a control code.";

// Collects the units the import cannot take, up to a number worth reading.
class Refusals {
public:
    explicit Refusals(std::string inName) : inName_(std::move(inName)) {}
    void Add(const ExchangeUnit& unit, std::size_t index, const char* which, const std::string& problem) {
        if (count_++ >= kListedProblems) return;
        listed_ += '\n';
        listed_ += UnitName(unit, index) + ": its " + which + " holds " + problem + ".";
    }
    Status Result() const {
        if (count_ == 0) return Status::Ok();
        std::string message = "Cannot import " + inName_ + ":" + listed_;
        if (count_ > kListedProblems) message += "\n... and " + std::to_string(count_ - kListedProblems) + " more.";
        return Status::Fail(message);
    }

private:
    std::string inName_;
    std::string listed_;
    std::size_t count_ = 0;
};

// A unit's text in the code page, or none (refused and recorded).
std::optional<std::string> Encoded(const ExchangeUnit& unit, std::size_t index, const std::string& text,
                                   const char* which, const CodePage& codePage, Refusals& refusals) {
    std::string bytes;
    std::string problem;
    if (codePage.FromUtf8(text, bytes, problem)) return bytes;
    refusals.Add(unit, index, which, problem);
    return std::nullopt;
}

// A unit's text as the table stores it: in the code page, its tags turned into codes.
std::optional<std::string> Stored(const ExchangeUnit& unit, std::size_t index, const std::string& text,
                                  const char* which, const CodePage& codePage, Refusals& refusals) {
    std::optional<std::string> bytes = Encoded(unit, index, text, which, codePage, refusals);
    if (bytes) *bytes = TagsToCodes(*bytes);
    return bytes;
}

enum class Take { kTranslation, kUntranslated, kFuzzyLeftOut };

Take WhatToTake(const ExchangeUnit& unit, const ImportOptions& options, ImportCounts& counts) {
    if (unit.target.empty()) {
        ++counts.untranslated;
        return Take::kUntranslated;
    }
    if (unit.fuzzy) {
        ++counts.fuzzy;
        return options.takeFuzzy ? Take::kTranslation : Take::kFuzzyLeftOut;
    }
    ++counts.translated;
    return Take::kTranslation;
}

Status ImportIntoTable(const Catalog& catalog, const CodePage& codePage, const ImportOptions& options,
                       Refusals& refusals, StringTable& table, ImportCounts& counts, TextChanges* before) {
    std::vector<std::pair<int, std::string>> changes;
    {
        const RowsById rows(table);
        OccurrenceCounter occurrences;
        for (std::size_t index = 0; index < catalog.units.size(); ++index) {
            const ExchangeUnit& unit = catalog.units[index];
            const std::size_t occurrence = occurrences.Next(unit.id);
            const std::optional<std::string> id = Encoded(unit, index, unit.id, "ID", codePage, refusals);
            if (!id) continue;
            const int row = rows.Find(*id, occurrence);
            if (row < 0) {
                counts.unknownIds.push_back(unit.id);
                continue;
            }
            if (WhatToTake(unit, options, counts) != Take::kTranslation) continue;
            if (std::optional<std::string> value = Stored(unit, index, unit.target, "translation", codePage, refusals))
                changes.emplace_back(row, std::move(*value));
        }
    }
    if (Status refused = refusals.Result(); !refused.ok()) return refused;
    for (auto& [row, value] : changes) {
        const std::string_view old = table.PeekItemText(row, StringTable::kValueColumn);
        if (old == value) continue;
        if (before != nullptr) before->Add(row, StringTable::kValueColumn, old);
        table.SetItemText(row, StringTable::kValueColumn, value);
    }
    return Status::Ok();
}

Status ImportAsTable(const Catalog& catalog, const CodePage& codePage, const ImportOptions& options, Refusals& refusals,
                     StringTable& table, ImportCounts& counts) {
    StringTable built;
    built.Reserve(catalog.units.size());
    for (std::size_t index = 0; index < catalog.units.size(); ++index) {
        const ExchangeUnit& unit = catalog.units[index];
        const bool translated = WhatToTake(unit, options, counts) == Take::kTranslation;
        // An ID takes no tags: its bytes come back as they were exported.
        const std::optional<std::string> id = Encoded(unit, index, unit.id, "ID", codePage, refusals);
        const std::optional<std::string> value =
            translated ? Stored(unit, index, unit.target, "translation", codePage, refusals)
                       : Stored(unit, index, unit.source, "source text", codePage, refusals);
        if (!id || !value) continue;
        const int row = built.InsertItem(built.GetItemCount(), *id);
        built.SetItemText(row, StringTable::kValueColumn, *value);
    }
    if (Status refused = refusals.Result(); !refused.ok()) return refused;
    table.ReplaceRows(std::move(built));
    return Status::Ok();
}

}  // namespace

Catalog CatalogOfTables(const StringTable& translation, const StringTable* source, const CodePage& codePage,
                        std::vector<std::string>& warnings) {
    const StringTable& sourceTable = source != nullptr ? *source : translation;
    std::vector<int> targets;
    if (source != nullptr) targets = PairRows(*source, RowsById(*source), RowsById(translation));
    std::vector<bool> taken(static_cast<std::size_t>(translation.GetItemCount()), source == nullptr);
    Catalog catalog;
    catalog.units.reserve(static_cast<std::size_t>(sourceTable.GetItemCount()));
    for (int row = 0; row < sourceTable.GetItemCount(); ++row) {
        const std::string_view value = sourceTable.PeekItemText(row, StringTable::kValueColumn);
        ExchangeUnit unit;
        unit.id = codePage.ToUtf8(sourceTable.PeekItemText(row, StringTable::kIdColumn));
        unit.source = Tagged(value, codePage);
        const auto entry = [&] { return EntryName(static_cast<std::size_t>(row), unit.id); };
        if (HoldsTagText(value)) warnings.push_back(entry() + ": its source text holds tag text, " + kTagTextFate);
        const int target = source != nullptr ? targets[static_cast<std::size_t>(row)] : -1;
        if (target >= 0) {
            taken[static_cast<std::size_t>(target)] = true;
            const std::string_view translated = translation.PeekItemText(target, StringTable::kValueColumn);
            unit.target = Tagged(translated, codePage);
            if (HoldsTagText(translated))
                warnings.push_back(entry() + ": its translation holds tag text, " + kTagTextFate);
            if (translated.empty() && !value.empty())
                warnings.push_back(entry() + ": its translation is empty, which reads as untranslated.");
        }
        catalog.units.push_back(std::move(unit));
    }
    for (std::size_t row = 0; row < taken.size(); ++row) {
        if (taken[row]) continue;
        const std::string id = codePage.ToUtf8(translation.PeekItemText(static_cast<int>(row), StringTable::kIdColumn));
        warnings.push_back(EntryName(row, id) + " of the translation is not in the source and is left out.");
    }
    return catalog;
}

Status ImportCatalog(const Catalog& catalog, const CodePage& codePage, const ImportOptions& options,
                     const std::string& inName, StringTable& table, ImportCounts& counts, TextChanges* before) {
    Refusals refusals(inName);
    counts = {};
    return options.intoTable ? ImportIntoTable(catalog, codePage, options, refusals, table, counts, before)
                             : ImportAsTable(catalog, codePage, options, refusals, table, counts);
}

std::string UnitName(const ExchangeUnit& unit, std::size_t index) {
    std::string name = EntryName(index, unit.id);
    if (unit.line != 0) name += " at line " + std::to_string(unit.line);
    return name;
}

}  // namespace murvo::exchange
