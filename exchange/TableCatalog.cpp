// SPDX-License-Identifier: GPL-3.0-or-later
#include "TableCatalog.h"

#include <optional>
#include <utility>

#include "FileMessages.h"
#include "GameTableFile.h"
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

// What the import makes of each unit before any text is converted: whether its source changed,
// and which units the file gives twice.
class UnitChecks {
public:
    UnitChecks(const Catalog& catalog, const ImportOptions& options, const CodePage& codePage) {
        if (options.source == nullptr) return;
        changed_.assign(catalog.units.size(), false);
        for (const std::size_t index : ChangedSourceUnits(catalog, *options.source, codePage)) changed_[index] = true;
    }
    bool SourceChanged(std::size_t index) const { return !changed_.empty() && changed_[index]; }

private:
    std::vector<bool> changed_;
};

// Counts and names a unit whose source changed; true when it is to be left out.
bool LeftOutForChangedSource(const ExchangeUnit& unit, std::size_t index, const ImportOptions& options,
                             ImportCounts& counts) {
    ++counts.sourceChanged;
    counts.warnings.push_back(UnitName(unit, index) + ": source changed since the export; its translation is " +
                              (options.keepChangedSource ? "taken (--changed-source=keep)." : "left out."));
    return !options.keepChangedSource;
}

void WarnOfTagNearMiss(const ExchangeUnit& unit, std::size_t index, ImportCounts& counts) {
    const std::string_view nearMiss = FirstTagNearMiss(unit.target);
    if (!nearMiss.empty())
        counts.warnings.push_back(UnitName(unit, index) + ": its translation holds " + std::string(nearMiss) +
                                  ", which is not a tag; it is imported as typed.");
}

Status ImportIntoTable(const Catalog& catalog, const CodePage& codePage, const ImportOptions& options,
                       Refusals& refusals, StringTable& table, ImportCounts& counts, TextChanges* before) {
    const UnitChecks checks(catalog, options, codePage);
    std::vector<std::pair<int, std::string>> changes;
    {
        const RowsById rows(table);
        std::vector<bool> reached(static_cast<std::size_t>(table.GetItemCount()), false);
        for (std::size_t index = 0; index < catalog.units.size(); ++index) {
            const ExchangeUnit& unit = catalog.units[index];
            const std::optional<std::string> id = Encoded(unit, index, unit.id, "ID", codePage, refusals);
            if (!id) continue;
            const int row = rows.Find(*id, unit.occurrence);
            if (row < 0) {
                counts.unknownIds.push_back(MarkerName(unit));
                continue;
            }
            if (reached[static_cast<std::size_t>(row)]) {
                counts.warnings.push_back(UnitName(unit, index) +
                                          ": the file gives this entry a second time; the later one is left out.");
                continue;
            }
            reached[static_cast<std::size_t>(row)] = true;
            if (checks.SourceChanged(index) && LeftOutForChangedSource(unit, index, options, counts)) continue;
            ++counts.matched;
            if (WhatToTake(unit, options, counts) != Take::kTranslation) continue;
            WarnOfTagNearMiss(unit, index, counts);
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
    const UnitChecks checks(catalog, options, codePage);
    std::optional<RowsById> sourceRows;
    if (options.source != nullptr) sourceRows.emplace(*options.source);
    StringTable built;
    built.Reserve(catalog.units.size());
    for (std::size_t index = 0; index < catalog.units.size(); ++index) {
        const ExchangeUnit& unit = catalog.units[index];
        // An ID takes no tags: its bytes come back as they were exported.
        const std::optional<std::string> id = Encoded(unit, index, unit.id, "ID", codePage, refusals);
        if (!id) continue;
        std::optional<std::string> value;
        if (checks.SourceChanged(index) && LeftOutForChangedSource(unit, index, options, counts)) {
            // Untranslated, the entry takes the source's text of today.
            value = std::string(
                options.source->PeekItemText(sourceRows->Find(*id, unit.occurrence), StringTable::kValueColumn));
        } else {
            ++counts.matched;
            const bool translated = WhatToTake(unit, options, counts) == Take::kTranslation;
            if (translated) WarnOfTagNearMiss(unit, index, counts);
            value = translated ? Stored(unit, index, unit.target, "translation", codePage, refusals)
                               : Stored(unit, index, unit.source, "source text", codePage, refusals);
        }
        if (!value) continue;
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
    const RowsById sourceRows(sourceTable);
    std::vector<int> targets;
    if (source != nullptr) targets = PairRows(*source, sourceRows, RowsById(translation));
    std::vector<bool> taken(static_cast<std::size_t>(translation.GetItemCount()), source == nullptr);
    Catalog catalog;
    catalog.units.reserve(static_cast<std::size_t>(sourceTable.GetItemCount()));
    for (int row = 0; row < sourceTable.GetItemCount(); ++row) {
        const std::string_view value = sourceTable.PeekItemText(row, StringTable::kValueColumn);
        ExchangeUnit unit;
        unit.id = codePage.ToUtf8(sourceTable.PeekItemText(row, StringTable::kIdColumn));
        unit.occurrence = sourceRows.OccurrenceOf(row);
        unit.source = Tagged(value, codePage);
        const auto entry = [&] { return EntryName(static_cast<std::size_t>(row), unit.id); };
        if (HoldsTagText(value)) warnings.push_back(entry() + ": its source text holds tag text, " + kTagTextFate);
        const int target = source != nullptr ? targets[static_cast<std::size_t>(row)] : -1;
        if (target >= 0) {
            taken[static_cast<std::size_t>(target)] = true;
            const std::string_view translated = translation.PeekItemText(target, StringTable::kValueColumn);
            // A Value still the same as its source is untranslated, as the stats count it.
            if (translated != value) unit.target = Tagged(translated, codePage);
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

std::vector<std::size_t> ChangedSourceUnits(const Catalog& catalog, const StringTable& source,
                                            const CodePage& codePage) {
    const RowsById rows(source);
    std::vector<std::size_t> changed;
    std::string id;
    std::string problem;
    for (std::size_t index = 0; index < catalog.units.size(); ++index) {
        const ExchangeUnit& unit = catalog.units[index];
        if (!unit.hasSource || !codePage.FromUtf8(unit.id, id, problem)) continue;
        const int row = rows.Find(id, unit.occurrence);
        if (row < 0) continue;
        // Compared as the table would store it, so that a code typed as itself ("^") matches its tag.
        std::string stored;
        if (!codePage.FromUtf8(unit.source, stored, problem) ||
            TagsToCodes(stored) != source.PeekItemText(row, StringTable::kValueColumn))
            changed.push_back(index);
    }
    return changed;
}

Status RefuseUnexportableTable(const StringTable& table, const std::string& tableName) {
    std::string why;
    const int row = FirstUnwritableGameRow(table, static_cast<std::uint32_t>(table.GetItemCount()), &why);
    if (row < 0) return Status::Ok();
    return Status::Fail("Cannot export " + tableName + ": " +
                        EntryName(static_cast<std::size_t>(row), table.PeekItemText(row, StringTable::kIdColumn)) +
                        ": " + why + ", so the table cannot be saved; nothing was written.");
}

Status ImportCatalog(const Catalog& catalog, const CodePage& codePage, const ImportOptions& options,
                     const std::string& inName, StringTable& table, ImportCounts& counts, TextChanges* before) {
    Refusals refusals(inName);
    counts = {};
    return options.intoTable ? ImportIntoTable(catalog, codePage, options, refusals, table, counts, before)
                             : ImportAsTable(catalog, codePage, options, refusals, table, counts);
}

}  // namespace murvo::exchange
