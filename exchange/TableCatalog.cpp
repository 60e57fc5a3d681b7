// SPDX-License-Identifier: GPL-3.0-or-later
#include "TableCatalog.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "FileMessages.h"
#include "GameTableFile.h"
#include "Markup.h"
#include "Parts.h"
#include "RowsById.h"

namespace murvo::exchange {

namespace {

// Moves texts between string tables, which hold code page bytes with control codes, and exchange
// units, which hold UTF-8 with tags. On export, TableUnits pairs the two tables' rows when it is
// constructed, and Next then turns them into units batch by batch; CatalogOfTables collects those
// batches. On import, TableImport runs each unit through Add, which gathers counts, warnings,
// refusals and changes in its State, and Finish then refuses the import or completes it. Both
// directions match entries by the bytes of their ID and by the occurrence of that ID within its
// table.
constexpr std::size_t kListedProblems = 20;

// Codes become tags while the text is still in code page bytes, and UTF-8 comes last. Stored
// undoes the two steps in the opposite order.
std::string Tagged(std::string_view value, const CodePage& codePage) { return codePage.ToUtf8(CodesToTags(value)); }

constexpr const char* kTagTextFate = "which comes back as a control code.";

// Collects the units the import cannot take, up to a number worth reading.
class Refusals {
public:
    explicit Refusals(std::string inName) : inName_(std::move(inName)) {}
    // Counts each refusal but lists the first 20, so that Result can tell how many more there
    // were. With 23 refusals, the last three return early and the message ends with "... and 3
    // more."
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
    // The caller skips this unit and goes on with the next, so that one import can name several
    // problems.
    return std::nullopt;
}

// A unit's text as the table stores it: in the code page, its tags turned into codes.
std::optional<std::string> Stored(const ExchangeUnit& unit, std::size_t index, const std::string& text,
                                  const char* which, const CodePage& codePage, Refusals& refusals) {
    std::optional<std::string> bytes = Encoded(unit, index, text, which, codePage, refusals);
    // The conversion to the code page has to come first, because TagsToCodes works on the table's
    // bytes, not on UTF-8.
    if (bytes) *bytes = TagsToCodes(*bytes);
    return bytes;
}

enum class Take { kTranslation, kUntranslated, kFuzzyLeftOut };

// Raises one of the three counters for each unit. The empty target is tested first, so a fuzzy
// unit without a translation counts as untranslated, and a fuzzy one that is taken counts as
// fuzzy, not also as translated.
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

// Whether the unit's source text is not `source`'s text for its ID (`id`, in the code page)
// and occurrence; a unit `source` lacks, or that gives no source text, is not compared.
bool SourceChanged(const ExchangeUnit& unit, std::string_view id, const StringTable& source, const RowsById& rows,
                   const CodePage& codePage) {
    if (!unit.hasSource) return false;
    const int row = rows.Find(id, unit.occurrence);
    if (row < 0) return false;
    // Compared as the table would store it, so that a code typed as itself ("^") matches its tag.
    std::string stored;
    std::string problem;
    // A source text that the code page cannot hold counts as changed, since the table cannot
    // contain it. The comparison after it then does not run, so a failed conversion's `stored` is
    // not read.
    return !codePage.FromUtf8(unit.source, stored, problem) ||
           TagsToCodes(stored) != source.PeekItemText(row, StringTable::kValueColumn);
}

// Counts and names a unit whose source changed; true when it is to be left out.
bool LeftOutForChangedSource(const ExchangeUnit& unit, std::size_t index, const ImportOptions& options,
                             ImportCounts& counts) {
    // Counted and warned of whether or not the translation is kept; the option decides the wording
    // and the result.
    ++counts.sourceChanged;
    counts.warnings.push_back(UnitName(unit, index) + ": source changed since the export; its translation is " +
                              (options.keepChangedSource ? "taken (--changed-source=keep)." : "left out."));
    return !options.keepChangedSource;
}

// Names the first near miss in the text, however many it holds. Add calls this for translations it
// takes, so a text that is left out gives no such warning.
void WarnOfTagNearMiss(const ExchangeUnit& unit, std::size_t index, ImportCounts& counts) {
    const std::string_view nearMiss = FirstTagNearMiss(unit.target);
    if (!nearMiss.empty())
        counts.warnings.push_back(UnitName(unit, index) + ": its translation holds " + std::string(nearMiss) +
                                  ", which is not a tag; it is imported as typed.");
}

// A row and the hash of its ID.
struct HashedRow {
    // Kept beside the row so that sorting and matching can mostly compare numbers, and read the
    // ID's text from the table when two hashes are equal.
    std::size_t hash;
    int row;
};

// The table's rows by ID (its hash, then its text) and, within an ID, in table order.
std::vector<HashedRow> RowsSortedById(const StringTable& table) {
    std::vector<HashedRow> rows(static_cast<std::size_t>(table.GetItemCount()));
    for (std::size_t row = 0; row < rows.size(); ++row)
        rows[row] = {std::hash<std::string_view>{}(table.PeekItemText(static_cast<int>(row), StringTable::kIdColumn)),
                     static_cast<int>(row)};
    // The row number as the last key makes the order complete. std::sort does not keep equal
    // elements in place, and the occurrences counted from this order must follow the table's.
    // TableUnits also relies on two tables being sorted by the same keys when it walks them side
    // by side.
    std::sort(rows.begin(), rows.end(), [&](const HashedRow& a, const HashedRow& b) {
        if (a.hash != b.hash) return a.hash < b.hash;
        const std::string_view idA = table.PeekItemText(a.row, StringTable::kIdColumn);
        const std::string_view idB = table.PeekItemText(b.row, StringTable::kIdColumn);
        return idA != idB ? idA < idB : a.row < b.row;
    });
    return rows;
}

// Calls `run(begin, end)` for each stretch of `rows` (as RowsSortedById gives them) that holds
// one ID.
template <typename Run>
void ForEachIdRun(const StringTable& table, const std::vector<HashedRow>& rows, Run run) {
    // The loop moves on by whole stretches, setting `begin` to `end` at the bottom. `run` receives
    // positions in `rows`, not table rows, so it must look up `rows[at].row` itself.
    for (std::size_t begin = 0; begin < rows.size();) {
        const std::string_view id = table.PeekItemText(rows[begin].row, StringTable::kIdColumn);
        std::size_t end = begin + 1;
        // The hash is compared first to spare reading the text; the text is still needed, as
        // different IDs can share a hash.
        while (end < rows.size() && rows[end].hash == rows[begin].hash &&
               table.PeekItemText(rows[end].row, StringTable::kIdColumn) == id)
            ++end;
        run(begin, end);
        begin = end;
    }
}

// New Values by row, their bytes end to end, so that a million changes cost little more than
// their texts.
class PendingChanges {
public:
    void Add(int row, std::string_view value) {
        rows_.push_back(row);
        values_.append(value);
        // Where this Value ends, which is also where the next begins. After adding "ab" and "cde"
        // the ends are 2 and 5, so ForEach reads the second as 3 bytes from offset 2.
        ends_.push_back(values_.size());
    }
    // Hands over the changes in the order they were added. Each view points into `values_`, so
    // `apply` must not add to this object.
    template <typename Apply>
    void ForEach(Apply apply) const {
        std::size_t start = 0;
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            apply(rows_[i], std::string_view(values_).substr(start, ends_[i] - start));
            start = ends_[i];
        }
    }

private:
    std::vector<int> rows_;
    std::vector<std::size_t> ends_;
    std::string values_;
};

}  // namespace

// What an import has found so far.
struct TableImport::State {
    // Builds just the lookups that the options call for. Add relies on the same conditions before
    // it dereferences `rows` or `sourceRows`.
    State(const StringTable& table, const ImportOptions& options, const std::string& inName) : refusals(inName) {
        if (options.intoTable) {
            rows.emplace(table);
            reached.assign(static_cast<std::size_t>(table.GetItemCount()), false);
        }
        if (options.source != nullptr) sourceRows.emplace(*options.source);
    }
    Refusals refusals;
    // The position of the next unit in the file, for naming units in messages.
    std::size_t index = 0;
    std::optional<RowsById> rows;
    // By table row, whether a unit has already come to it; sized only with intoTable.
    std::vector<bool> reached;
    std::optional<RowsById> sourceRows;
    // Filled with intoTable when readTableAgain is not given. Without intoTable the new rows go to
    // `built` instead.
    PendingChanges changes;
    StringTable built;
};

// The code page and the options are kept by reference, as the table and counts are, so they too
// must outlive the import.
TableImport::TableImport(const CodePage& codePage, const ImportOptions& options, std::string inName, StringTable& table,
                         ImportCounts& counts, TextChanges* before)
    : codePage_(codePage),
      options_(options),
      inName_(std::move(inName)),
      table_(table),
      counts_(counts),
      before_(before) {
    Begin();
}

void TableImport::Begin() {
    // Cleared here so that a reader starting over does not count its units or repeat its warnings
    // twice.
    counts_ = {};
    state_ = std::make_unique<State>(table_, options_, inName_);
    const auto room = static_cast<std::size_t>(options_.expectedTextBytes);
    if (room == 0) return;
    try {
        (options_.intoTable ? table_ : state_->built).Reserve(0, room);
    } catch (const std::exception&) {
        // The room is a hint: without it, the table grows as the texts come.
    }
}

// Defined here, where State is complete, because the unique_ptr must be able to delete it.
TableImport::~TableImport() = default;

Status TableImport::Restart() {
    // Drops the refusals, the pending changes and the row lookup of the previous attempt before
    // the table is read again. If that read fails, `state_` stays null, so neither Add nor Finish
    // may follow.
    state_.reset();
    // Without readTableAgain, Add has left the table as it was, so there is nothing to restore.
    if (options_.intoTable && options_.readTableAgain)
        if (Status read = options_.readTableAgain(table_); !read.ok()) return read;
    // Comes after the read, because it looks up the rows of the table as it now stands.
    Begin();
    return Status::Ok();
}

// Returns Ok even for a unit that cannot be taken: the problem is recorded in the state's
// refusals, and Finish reports them together.
Status TableImport::Add(const ExchangeUnit& unit) {
    State& state = *state_;
    // Counted before anything can return, so that a skipped unit does not shift the positions
    // named for later ones.
    const std::size_t index = state.index++;
    const std::optional<std::string> id = Encoded(unit, index, unit.id, "ID", codePage_, state.refusals);
    if (!id) return Status::Ok();
    const bool changed =
        options_.source != nullptr && SourceChanged(unit, *id, *options_.source, *state.sourceRows, codePage_);
    if (options_.intoTable) {
        const int row = state.rows->Find(*id, unit.occurrence);
        if (row < 0) {
            counts_.unknownIds.push_back(MarkerName(unit));
            return Status::Ok();
        }
        if (state.reached[static_cast<std::size_t>(row)]) {
            counts_.warnings.push_back(UnitName(unit, index) +
                                       ": the file gives this entry a second time; the later one is left out.");
            return Status::Ok();
        }
        // Set before the unit is judged, so the first unit for an entry holds its place even when
        // it turns out untranslated, fuzzy or left out; a later one for the same entry does not
        // replace it.
        state.reached[static_cast<std::size_t>(row)] = true;
        if (changed && LeftOutForChangedSource(unit, index, options_, counts_)) return Status::Ok();
        // Counts untranslated and fuzzy units too, since they did reach an entry.
        ++counts_.matched;
        if (WhatToTake(unit, options_, counts_) != Take::kTranslation) return Status::Ok();
        WarnOfTagNearMiss(unit, index, counts_);
        std::optional<std::string> value = Stored(unit, index, unit.target, "translation", codePage_, state.refusals);
        if (!value) return Status::Ok();
        // Normally the change waits for Finish, so that a refusal further on leaves the table
        // untouched. With readTableAgain it is written at once, and a Value that is already the
        // same is not set again.
        if (!options_.readTableAgain) state.changes.Add(row, *value);
        else if (table_.PeekItemText(row, StringTable::kValueColumn) != *value)
            table_.SetItemText(row, StringTable::kValueColumn, *value);
        return Status::Ok();
    }
    // An ID takes no tags: its bytes come back as they were exported.
    std::optional<std::string> value;
    // `changed` can be true only when the source has this ID and occurrence, so the lookup below
    // finds a row. Such a unit still becomes an entry, but is not counted as matched or
    // translated.
    if (changed && LeftOutForChangedSource(unit, index, options_, counts_)) {
        // Untranslated, the entry takes the source's text of today.
        value = std::string(
            options_.source->PeekItemText(state.sourceRows->Find(*id, unit.occurrence), StringTable::kValueColumn));
    } else {
        ++counts_.matched;
        const bool translated = WhatToTake(unit, options_, counts_) == Take::kTranslation;
        if (translated) WarnOfTagNearMiss(unit, index, counts_);
        // An untranslated unit, or a fuzzy one that is not taken, keeps its place in the new table
        // with its source text as its Value.
        value = translated ? Stored(unit, index, unit.target, "translation", codePage_, state.refusals)
                           : Stored(unit, index, unit.source, "source text", codePage_, state.refusals);
    }
    // The missing row does no harm: the refusal just recorded makes Finish discard `built`.
    if (!value) return Status::Ok();
    // Appended without a search for an earlier entry of the same ID, so repeated IDs become
    // separate rows in the file's order.
    const int row = state.built.InsertItem(state.built.GetItemCount(), *id);
    state.built.SetItemText(row, StringTable::kValueColumn, *value);
    return Status::Ok();
}

Status TableImport::Finish() {
    State& state = *state_;
    // Checked before anything below touches the table, which is what makes the import all or
    // nothing when the changes were held back.
    if (Status refused = state.refusals.Result(); !refused.ok()) return refused;
    if (!options_.intoTable) {
        // The built rows are moved out, so the state is used up after this.
        table_.ReplaceRows(std::move(state.built));
        return Status::Ok();
    }
    // Has nothing to do when readTableAgain was given, since Add has then made the changes
    // already; `before_` receives nothing in that case.
    state.changes.ForEach([&](int row, std::string_view value) {
        const std::string_view old = table_.PeekItemText(row, StringTable::kValueColumn);
        if (old == value) return;
        // `old` is a view of the table's own text, so it must be recorded before SetItemText
        // replaces that text.
        if (before_ != nullptr) before_->Add(row, StringTable::kValueColumn, old);
        table_.SetItemText(row, StringTable::kValueColumn, value);
    });
    return Status::Ok();
}

// Without a source, the translation serves as the source table, and its rows start out as taken,
// so that none is reported as missing from the source.
TableUnits::TableUnits(const StringTable& translation, const StringTable* source, const CodePage& codePage,
                       std::vector<std::string>& warnings)
    : translation_(translation),
      source_(source),
      sourceTable_(source != nullptr ? *source : translation),
      codePage_(codePage),
      warnings_(warnings),
      taken_(static_cast<std::size_t>(translation.GetItemCount()), source == nullptr) {
    // Both tables' rows sorted by ID, walked side by side: a lighter index than RowsById, which
    // would be held beside both tables.
    const std::vector<HashedRow> sourceRows = RowsSortedById(sourceTable_);
    occurrences_.resize(sourceRows.size());
    // Within a stretch the rows are in table order, so the distance from its start is the
    // occurrence: an ID held by rows 3, 8 and 12 gets 0, 1 and 2.
    ForEachIdRun(sourceTable_, sourceRows, [&](std::size_t begin, std::size_t end) {
        for (std::size_t at = begin; at < end; ++at)
            occurrences_[sourceRows[at].row] = static_cast<std::uint32_t>(at - begin);
    });
    if (source == nullptr) return;
    targets_.assign(sourceRows.size(), -1);
    const std::vector<HashedRow> translationRows = RowsSortedById(translation);
    // Moves only forward through the translation's rows, so that after the sorting both tables are
    // paired in one pass.
    std::size_t other = 0;
    ForEachIdRun(sourceTable_, sourceRows, [&](std::size_t begin, std::size_t end) {
        const HashedRow& first = sourceRows[begin];
        const std::string_view id = sourceTable_.PeekItemText(first.row, StringTable::kIdColumn);
        // Must order rows as RowsSortedById does, by hash and then by ID; otherwise the walk would
        // pass over rows that have a partner.
        const auto before = [&](const HashedRow& row) {
            return row.hash != first.hash ? row.hash < first.hash
                                          : translation.PeekItemText(row.row, StringTable::kIdColumn) < id;
        };
        while (other < translationRows.size() && before(translationRows[other])) ++other;
        // Pairs the first row of an ID with the first, the second with the second. If the source
        // has three and the translation two, the third target stays -1; the other way round, the
        // extra translation row stays unpaired and is skipped when the next ID is looked for.
        for (std::size_t at = begin; at < end && other < translationRows.size(); ++at, ++other) {
            const HashedRow& candidate = translationRows[other];
            if (candidate.hash != first.hash || translation.PeekItemText(candidate.row, StringTable::kIdColumn) != id)
                break;
            targets_[sourceRows[at].row] = candidate.row;
        }
    });
}

std::optional<std::string_view> TableUnits::TargetOf(int row) const {
    // `targets_` is left empty without a source, so it must not be indexed then.
    if (source_ == nullptr) return std::nullopt;
    const int target = targets_[static_cast<std::size_t>(row)];
    if (target < 0) return std::nullopt;
    return translation_.PeekItemText(target, StringTable::kValueColumn);
}

// Reads the shared members and writes just to its own unit and the given `warnings`, which lets
// Next call it from several parts. A null `warnings` makes the unit silently.
ExchangeUnit TableUnits::UnitAt(int row, std::vector<std::string>* warnings) const {
    const std::string_view value = sourceTable_.PeekItemText(row, StringTable::kValueColumn);
    ExchangeUnit unit;
    unit.id = codePage_.ToUtf8(sourceTable_.PeekItemText(row, StringTable::kIdColumn));
    unit.occurrence = occurrences_[static_cast<std::size_t>(row)];
    unit.source = Tagged(value, codePage_);
    // A lambda, so that the name is put together only when there is a warning to give. It reads
    // `unit.id`, which has to be set first.
    const auto entry = [&] { return EntryName(static_cast<std::size_t>(row), unit.id); };
    if (warnings != nullptr && HoldsTagText(value))
        warnings->push_back(entry() + ": its source text holds tag text, " + kTagTextFate);
    if (const std::optional<std::string_view> translated = TargetOf(row)) {
        // A Value still the same as its source is untranslated, as the stats count it.
        if (*translated != value) unit.target = Tagged(*translated, codePage_);
        if (warnings != nullptr && HoldsTagText(*translated))
            warnings->push_back(entry() + ": its translation holds tag text, " + kTagTextFate);
        if (warnings != nullptr && translated->empty() && !value.empty())
            warnings->push_back(entry() + ": its translation is empty, which reads as untranslated.");
    }
    return unit;
}

// An empty batch means the end, so `most` must be above zero. The span returned views `batch_`,
// which the next call overwrites.
std::span<const ExchangeUnit> TableUnits::Next(std::size_t most) {
    const auto first = static_cast<std::size_t>(next_);
    const std::size_t count = std::min(most, static_cast<std::size_t>(sourceTable_.GetItemCount()) - first);
    next_ += static_cast<int>(count);
    // Marked before the parts start: a vector<bool> packs several flags into one piece of memory,
    // so parts setting neighbouring flags at the same time would disturb each other.
    if (source_ != nullptr)
        for (std::size_t row = first; row < first + count; ++row)
            if (targets_[row] >= 0) taken_[static_cast<std::size_t>(targets_[row])] = true;
    // A large batch is made in parts side by side, each with its own warnings, told in order.
    batch_.resize(count);
    const std::size_t parts = PartsFor(count);
    std::vector<std::vector<std::string>> found(parts);
    InParts(parts, [&](std::size_t part) {
        // Multiplying before dividing makes the parts meet without gaps or overlaps: 10 units in 3
        // parts split at 0, 3, 6 and 10.
        for (std::size_t at = count * part / parts; at < count * (part + 1) / parts; ++at)
            batch_[at] = UnitAt(static_cast<int>(first + at), &found[part]);
    });
    for (const std::vector<std::string>& each : found) warnings_.insert(warnings_.end(), each.begin(), each.end());
    // `ended_` keeps the closing warnings from being given again if a caller asks once more after
    // the end.
    if (batch_.empty() && !ended_) {
        ended_ = true;
        for (std::size_t row = 0; row < taken_.size(); ++row) {
            if (taken_[row]) continue;
            const std::string id =
                codePage_.ToUtf8(translation_.PeekItemText(static_cast<int>(row), StringTable::kIdColumn));
            warnings_.push_back(EntryName(row, id) + " of the translation is not in the source and is left out.");
        }
    }
    return batch_;
}

// Stops at the first translation that differs from its source text. It does not touch the position
// Next keeps, so it can be asked before the batches are read. Without a source the answer is
// false.
bool TableUnits::HasTargets() const {
    for (int row = 0; row < sourceTable_.GetItemCount(); ++row) {
        const std::optional<std::string_view> translated = TargetOf(row);
        if (translated && *translated != sourceTable_.PeekItemText(row, StringTable::kValueColumn)) return true;
    }
    return false;
}

// Builds the unit only for the row it finds, and without warnings, since Next gives those when it
// makes the same unit.
std::optional<std::pair<std::size_t, ExchangeUnit>> TableUnits::FirstUnitHolding(char byte, bool inTargets) const {
    const auto holds = [byte](std::string_view text) { return text.find(byte) != std::string_view::npos; };
    for (int row = 0; row < sourceTable_.GetItemCount(); ++row) {
        const std::optional<std::string_view> translated = inTargets ? TargetOf(row) : std::nullopt;
        if (holds(sourceTable_.PeekItemText(row, StringTable::kIdColumn)) ||
            holds(sourceTable_.PeekItemText(row, StringTable::kValueColumn)) || (translated && holds(*translated)))
            return std::pair{static_cast<std::size_t>(row), UnitAt(row, nullptr)};
    }
    return std::nullopt;
}

Catalog CatalogOfTables(const StringTable& translation, const StringTable* source, const CodePage& codePage,
                        std::vector<std::string>& warnings) {
    TableUnits units(translation, source, codePage, warnings);
    Catalog catalog;
    catalog.units.reserve(static_cast<std::size_t>((source != nullptr ? *source : translation).GetItemCount()));
    // Has to run until the empty batch, because that last call adds the warnings for the
    // translation's entries without a source. Units are copied out as each batch gives way to the
    // next.
    for (std::span<const ExchangeUnit> batch = units.Next(kUnitBatch); !batch.empty(); batch = units.Next(kUnitBatch))
        for (const ExchangeUnit& unit : batch) catalog.units.push_back(unit);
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
        // A unit whose ID the code page cannot hold is passed over, as no row could be looked up
        // for it.
        if (codePage.FromUtf8(unit.id, id, problem) && SourceChanged(unit, id, source, rows, codePage))
            changed.push_back(index);
    }
    return changed;
}

Status RefuseUnexportableTable(const StringTable& table, const std::string& tableName) {
    std::string why;
    // A negative row means that the table can be written; otherwise `why` holds the reason that
    // goes into the message.
    const int row = FirstUnwritableGameRow(table, static_cast<std::uint32_t>(table.GetItemCount()), &why);
    if (row < 0) return Status::Ok();
    return Status::Fail("Cannot export " + tableName + ": " +
                        EntryName(static_cast<std::size_t>(row), table.PeekItemText(row, StringTable::kIdColumn)) +
                        ": " + why + ", so the table cannot be saved; nothing was written.");
}

Status ImportCatalog(const Catalog& catalog, const CodePage& codePage, const ImportOptions& options,
                     const std::string& inName, StringTable& table, ImportCounts& counts, TextChanges* before) {
    TableImport import(codePage, options, inName, table, counts, before);
    for (const ExchangeUnit& unit : catalog.units)
        if (Status added = import.Add(unit); !added.ok()) return added;
    // Add has only recorded the refusals, so a character that does not fit the code page comes to
    // light here.
    return import.Finish();
}

}  // namespace murvo::exchange
