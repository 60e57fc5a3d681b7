// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReferenceTable.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "Parts.h"

namespace murvo::exchange {

// Pairs the rows of a table under translation with a source language reference by ID and
// occurrence, and keeps each row's state and the totals in step as the table changes. PairWith
// must come first: it builds both directions of the pairing, the states and the consistency
// counts. After that, each text change, insertion or removal moves the pairs of the ID concerned,
// counts texts anew, collects the affected rows and restates them. The change calls expect the
// table to hold the change already. The index by ID is built from the moved-in rows, so it depends
// on rows_ being initialised before it.
ReferenceTable::ReferenceTable(StringTable&& rows, std::filesystem::path file)
    : rows_(std::move(rows)), file_(std::move(file)), rowsById_(std::make_unique<RowsById>(rows_)) {}

// The order matters: the reference rows are matched first, the rows are then checked in parallel,
// and the consistency comes last because it needs the texts of every pair. The empty keys_ makes
// Inconsistent answer false meanwhile, so StateFor leaves that bit for BuildConsistency to add.
void ReferenceTable::PairWith(const StringTable& table) {
    const auto count = static_cast<std::size_t>(table.GetItemCount());
    // The pairs are checked first, the consistency over all of them after.
    keys_.clear();
    // Matched through the reference's index alone: an index of the table would cost as much
    // memory as the reference's.
    referenceRowOf_ = rowsById_->MatchRows(table);
    states_.resize(count);
    // The pairs are found and checked in parts side by side; each part counts its own rows.
    const std::size_t parts = PartsFor(count);
    std::vector<std::size_t> translated(parts, 0);
    std::vector<std::size_t> problems(parts, 0);
    // Rows of an ID past the reference's count of it, as the ID's first reference row.
    std::vector<std::vector<int>> beyond(parts);
    InParts(parts, [&](std::size_t part) {
        // The products split the rows without gaps or overlap: 10 rows in 3 parts give 0 to 2, 3
        // to 5 and 6 to 9. Each part writes only its own rows' slots and its own counters, so no
        // lock is needed.
        for (std::size_t row = count * part / parts; row < count * (part + 1) / parts; ++row) {
            const auto tableRow = static_cast<int>(row);
            // A row finds no pair when the reference lacks its ID, or holds fewer of it.
            if (referenceRowOf_[row] < 0)
                if (const int first = rowsById_->Find(table.PeekItemText(tableRow, StringTable::kIdColumn), 0);
                    first >= 0)
                    beyond[part].push_back(first);
            const State state = StateFor(table, tableRow);
            states_[row] = state;
            if (state & kTranslated) ++translated[part];
            if (state & kProblems) ++problems[part];
        }
    });
    translated_ = 0;
    problemRows_ = 0;
    for (std::size_t part = 0; part < parts; ++part) {
        translated_ += translated[part];
        problemRows_ += problems[part];
    }
    // The map is filled here, after the parts have finished, because they could not insert into it
    // side by side. With an ID twice in the reference and four times in the table, its first
    // reference row ends with a count of 2.
    beyondReference_.clear();
    for (const std::vector<int>& partBeyond : beyond)
        for (const int first : partBeyond) ++beyondReference_[first];
    // The inverse of referenceRowOf_; reference rows that no table row translates keep -1.
    tableRowOf_.assign(static_cast<std::size_t>(rows_.GetItemCount()), -1);
    for (std::size_t row = 0; row < count; ++row)
        if (referenceRowOf_[row] >= 0)
            tableRowOf_[static_cast<std::size_t>(referenceRowOf_[row])] = static_cast<int>(row);
    // Runs after the states and totals are set, since it adds a bit to the states and raises
    // problemRows_ for rows that had no problem before.
    BuildConsistency(table);
}

// Gives empty keys when the check is off, the row has no pair, or its value is untranslated, so
// such rows never make others inconsistent.
ReferenceTable::TextKeys ReferenceTable::KeysFor(const StringTable& table, int tableRow) const {
    const int pair = options_.consistency ? ReferenceRowOf(tableRow) : -1;
    if (pair < 0) return {};
    const std::string_view value = table.PeekItemText(tableRow, StringTable::kValueColumn);
    const std::string_view source = ValueOf(pair);
    if (!IsTranslated(value, source)) return {};
    // Zero marks a row that is left out, so a text that hashes to 0 is given 1 instead.
    const auto hash = [](std::string_view text) -> std::uint64_t {
        const std::uint64_t hashed = std::hash<std::string_view>{}(text);
        return hashed == 0 ? 1 : hashed;
    };
    return {hash(source), hash(value)};
}

// Keeps the number of different partners per text, not the number of rows. pairCounts_ holds how
// many rows share a source and translation, and only the first row in or the last row out reaches
// the two partner counts. If a source has rows translated A, A and B, its count is 2: taking out
// one A changes nothing, while taking out B lowers it to 1 and reports the source as turned.
void ReferenceTable::CountKeys(const TextKeys& keys, int by, std::vector<std::uint64_t>& sources,
                               std::vector<std::uint64_t>& translations) {
    if (keys.translation == 0) return;
    // `turnsAt` is the count at which a text's rows turn consistent or not.
    const auto count = [by](std::unordered_map<std::uint64_t, std::uint32_t>& counts, std::uint64_t text,
                            std::vector<std::uint64_t>& turned) {
        std::uint32_t& held = counts[text];
        held = static_cast<std::uint32_t>(static_cast<int>(held) + by);
        // Only the steps from 1 to 2 and from 2 to 1 change the verdict on the text's other rows.
        // A rise from 2 to 3 leaves them inconsistent as they were, so no search for them is
        // needed.
        if ((by > 0 && held == 2) || (by < 0 && held == 1)) turned.push_back(text);
        if (held == 0) counts.erase(text);
    };
    if (by > 0) {
        if (pairCounts_[keys]++ != 0) return;
    } else {
        const auto found = pairCounts_.find(keys);
        if (found == pairCounts_.end() || --found->second != 0) return;
        pairCounts_.erase(found);
    }
    count(translationsOfSource_, keys.source, sources);
    count(sourcesOfTranslation_, keys.translation, translations);
}

// A row is inconsistent when its source has more than one translation or its translation more than
// one source. Rows past the end of keys_ give false, which covers the check being switched off.
bool ReferenceTable::Inconsistent(int tableRow) const {
    if (tableRow < 0 || static_cast<std::size_t>(tableRow) >= keys_.size()) return false;
    const TextKeys& keys = keys_[static_cast<std::size_t>(tableRow)];
    if (keys.translation == 0) return false;
    const auto several = [](const std::unordered_map<std::uint64_t, std::uint32_t>& counts, std::uint64_t text) {
        const auto found = counts.find(text);
        return found != counts.end() && found->second > 1;
    };
    return several(translationsOfSource_, keys.source) || several(sourcesOfTranslation_, keys.translation);
}

// Keys are hashed in parallel, since each part fills its own slots, but counted in one thread
// because the maps are shared.
void ReferenceTable::BuildConsistency(const StringTable& table) {
    pairCounts_.clear();
    translationsOfSource_.clear();
    sourcesOfTranslation_.clear();
    const auto count = static_cast<std::size_t>(table.GetItemCount());
    keys_.assign(options_.consistency ? count : 0, TextKeys{});
    if (!options_.consistency) return;
    const std::size_t parts = PartsFor(count);
    InParts(parts, [&](std::size_t part) {
        for (std::size_t row = count * part / parts; row < count * (part + 1) / parts; ++row)
            keys_[row] = KeysFor(table, static_cast<int>(row));
    });
    pairCounts_.reserve(count);
    translationsOfSource_.reserve(count);
    sourcesOfTranslation_.reserve(count);
    // The turned texts are not needed here, as the loop below looks at every row anyway.
    std::vector<std::uint64_t> ignored;
    for (const TextKeys& keys : keys_) CountKeys(keys, 1, ignored, ignored);
    // Starts only once all keys are counted, since a later row can make an earlier one
    // inconsistent. A row with another problem is already in problemRows_ and must not be counted
    // twice.
    for (std::size_t row = 0; row < count; ++row) {
        if (!Inconsistent(static_cast<int>(row))) continue;
        State& state = states_[row];
        if ((state & kProblems) == 0) ++problemRows_;
        state |= kInconsistent;
    }
}

void ReferenceTable::Rekey(const StringTable& table, const std::vector<int>& rows, std::vector<int>& changed) {
    if (!options_.consistency) return;
    std::vector<std::uint64_t> sources;
    std::vector<std::uint64_t> translations;
    for (const int row : rows) {
        if (row < 0 || static_cast<std::size_t>(row) >= keys_.size()) continue;
        TextKeys& held = keys_[static_cast<std::size_t>(row)];
        const TextKeys now = KeysFor(table, row);
        if (now == held) continue;
        // The old keys go out before the new ones come in. A text may turn and turn back on the
        // way; its rows are then listed needlessly, but restating them changes nothing.
        CountKeys(held, -1, sources, translations);
        CountKeys(now, 1, sources, translations);
        held = now;
        changed.push_back(row);
    }
    // The search goes through the whole table, so it runs only when a text turned, and after all
    // new keys are stored.
    if (!sources.empty() || !translations.empty()) RowsOfTexts(sources, translations, changed);
}

void ReferenceTable::RowsOfTexts(const std::vector<std::uint64_t>& sources,
                                 const std::vector<std::uint64_t>& translations, std::vector<int>& changed) const {
    const auto among = [](const std::vector<std::uint64_t>& texts, std::uint64_t text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    for (std::size_t row = 0; row < keys_.size(); ++row) {
        const TextKeys& keys = keys_[row];
        if (keys.translation != 0 && (among(sources, keys.source) || among(translations, keys.translation)))
            changed.push_back(static_cast<int>(row));
    }
}

// Needs a row with keys of its own, which ProblemsOf ensures by asking Inconsistent first. Names
// at most five IDs: seven other rows give five names and " and 2 more".
std::string ReferenceTable::OthersOf(const StringTable& table, int tableRow, bool sameSource) const {
    constexpr std::size_t kNamed = 5;
    const TextKeys& own = keys_[static_cast<std::size_t>(tableRow)];
    std::string named;
    std::size_t count = 0;
    for (std::size_t row = 0; row < keys_.size(); ++row) {
        const TextKeys& keys = keys_[row];
        const bool other = sameSource ? keys.source == own.source && keys.translation != own.translation
                                      : keys.translation == own.translation && keys.source != own.source;
        if (keys.translation == 0 || !other) continue;
        if (++count > kNamed) continue;
        named += named.empty() ? "" : ", ";
        named += table.PeekItemText(static_cast<int>(row), StringTable::kIdColumn);
    }
    if (count > kNamed) named += " and " + std::to_string(count - kNamed) + " more";
    return named;
}

int ReferenceTable::ReferenceRowOf(int tableRow) const {
    if (tableRow < 0 || static_cast<std::size_t>(tableRow) >= referenceRowOf_.size()) return -1;
    return referenceRowOf_[static_cast<std::size_t>(tableRow)];
}

int ReferenceTable::TableRowOf(int referenceRow) const {
    if (referenceRow < 0 || static_cast<std::size_t>(referenceRow) >= tableRowOf_.size()) return -1;
    return tableRowOf_[static_cast<std::size_t>(referenceRow)];
}

// An unpaired row has no source to check against, so that is its only state. For a paired row the
// keys must be up to date first, because the consistency bit is read from the counts.
ReferenceTable::State ReferenceTable::StateFor(const StringTable& table, int tableRow) const {
    const int pair = ReferenceRowOf(tableRow);
    if (pair < 0) return kUnpaired;
    const std::string_view value = table.PeekItemText(tableRow, StringTable::kValueColumn);
    const std::string_view source = ValueOf(pair);
    State state = IsTranslated(value, source) ? kTranslated : State{0};
    if (!CheckEntry(table.PeekItemText(tableRow, StringTable::kIdColumn), source, value, tableRow, options_).empty())
        state |= kChecked;
    if (Inconsistent(tableRow)) state |= kInconsistent;
    return state;
}

// A `by` of -1 becomes the largest std::size_t, and the unsigned addition wraps round to subtract
// one: 5 becomes 4. A row with several problem bits still counts as one problem row.
void ReferenceTable::Count(State state, int by) {
    if (state & kTranslated) translated_ += static_cast<std::size_t>(by);
    if (state & kProblems) problemRows_ += static_cast<std::size_t>(by);
}

bool ReferenceTable::SetState(int tableRow, State state) {
    State& now = states_[static_cast<std::size_t>(tableRow)];
    if (now == state) return false;
    Count(now, -1);
    Count(state, 1);
    now = state;
    return true;
}

std::vector<std::string> ReferenceTable::ProblemsOf(const StringTable& table, int tableRow) const {
    if (tableRow < 0 || tableRow >= table.GetItemCount()) return {};
    const int pair = ReferenceRowOf(tableRow);
    if (pair < 0) return {kNotInReference};
    std::vector<std::string> texts;
    for (CheckProblem& problem :
         CheckEntry(table.PeekItemText(tableRow, StringTable::kIdColumn), ValueOf(pair),
                    table.PeekItemText(tableRow, StringTable::kValueColumn), tableRow, options_))
        texts.push_back(std::move(problem.text));
    if (Inconsistent(tableRow)) {
        // Either reason alone can make the row inconsistent, so each list may come back empty and
        // is then not reported.
        if (std::string others = OthersOf(table, tableRow, true); !others.empty())
            texts.push_back(OtherTranslationProblem(others));
        if (std::string others = OthersOf(table, tableRow, false); !others.empty())
            texts.push_back(SharedTranslationProblem(others));
    }
    return texts;
}

std::vector<int> ReferenceTable::TextChanged(const StringTable& table, int row, int column) {
    if (row < 0 || static_cast<std::size_t>(row) >= states_.size() || row >= table.GetItemCount()) return {};
    if (column == StringTable::kValueColumn) {
        // The row itself is listed from the start, because its check must run again even when its
        // keys stay the same. Rekey may list it once more, hence the sort and unique.
        std::vector<int> affected{row};
        Rekey(table, {row}, affected);
        std::sort(affected.begin(), affected.end());
        affected.erase(std::unique(affected.begin(), affected.end()), affected.end());
        std::vector<int> changed;
        for (const int each : affected)
            if (SetState(each, StateFor(table, each))) changed.push_back(each);
        return changed;
    }
    // The ID column also tells of a check mark; an ID that still names its pair changed nothing.
    const int pair = ReferenceRowOf(row);
    const std::string_view id = table.PeekItemText(row, StringTable::kIdColumn);
    // The ID is compared with the reference's own, as the old text is gone from the table by now.
    if (pair >= 0 && rows_.PeekItemText(pair, StringTable::kIdColumn) == id) return {};
    // The old ID's pair passes on; a row that had no pair took no occurrence another row could take.
    std::vector<int> changed;
    if (pair >= 0) {
        // The old pair is let go and passed on before the row looks for an occurrence of its new
        // ID, since TakeOccurrence expects a row without a pair.
        referenceRowOf_[static_cast<std::size_t>(row)] = -1;
        changed.push_back(row);
        PassOn(table, pair, row, changed);
    }
    TakeOccurrence(table, row, changed);
    // Rekey appends to `changed` while it walks its input, so it is given a copy.
    Rekey(table, std::vector<int>(changed), changed);
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    Restate(table, changed);
    return changed;
}

std::vector<int> ReferenceTable::RowInserted(const StringTable& table, int row) {
    // A row equal to the size is allowed: it is a row added at the end.
    if (row < 0 || static_cast<std::size_t>(row) > states_.size()) return {};
    referenceRowOf_.insert(referenceRowOf_.begin() + row, -1);
    states_.insert(states_.begin() + row, kUnpaired);
    if (options_.consistency) keys_.insert(keys_.begin() + row, TextKeys{});
    Count(kUnpaired, 1);
    // Table rows from the insertion point on have moved down by one. This must be done before
    // TakeOccurrence, which compares holders by their position.
    for (int& tableRow : tableRowOf_)
        if (tableRow >= row) ++tableRow;
    std::vector<int> changed;
    TakeOccurrence(table, row, changed);
    Rekey(table, std::vector<int>(changed), changed);
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    Restate(table, changed);
    // The new row's state, when it stays without a pair, is the one it came in with.
    if (std::find(changed.begin(), changed.end(), row) == changed.end()) SetState(row, StateFor(table, row));
    return changed;
}

std::vector<int> ReferenceTable::RowRemoved(const StringTable& table, int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= states_.size()) return {};
    // The pair, state and keys are read before the erasures below, which put the following row in
    // this place.
    const int pair = referenceRowOf_[static_cast<std::size_t>(row)];
    Count(states_[static_cast<std::size_t>(row)], -1);
    std::vector<std::uint64_t> sources;
    std::vector<std::uint64_t> translations;
    if (static_cast<std::size_t>(row) < keys_.size()) {
        CountKeys(keys_[static_cast<std::size_t>(row)], -1, sources, translations);
        keys_.erase(keys_.begin() + row);
    }
    referenceRowOf_.erase(referenceRowOf_.begin() + row);
    states_.erase(states_.begin() + row);
    // The removed row's own pair still names the old position until PassOn frees it.
    for (int& tableRow : tableRowOf_)
        if (tableRow > row) --tableRow;
    std::vector<int> changed;
    if (pair >= 0) PassOn(table, pair, row, changed);
    Rekey(table, std::vector<int>(changed), changed);
    // Searched after the erasure, so the rows found are numbered as they now stand.
    if (!sources.empty() || !translations.empty()) RowsOfTexts(sources, translations, changed);
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    Restate(table, changed);
    return changed;
}

void ReferenceTable::PairRows(int tableRow, int referenceRow) {
    referenceRowOf_[static_cast<std::size_t>(tableRow)] = referenceRow;
    tableRowOf_[static_cast<std::size_t>(referenceRow)] = tableRow;
}

// Example: the reference holds an ID at rows 3 and 8, paired with table rows 10 and 20. A new row
// 15 skips 3, held by an earlier row, and takes 8 from row 20. No occurrence is left for row 20,
// so it becomes unpaired and the ID's count beyond the reference rises by one.
void ReferenceTable::TakeOccurrence(const StringTable& table, int tableRow, std::vector<int>& changed) {
    const int first = rowsById_->Find(table.PeekItemText(tableRow, StringTable::kIdColumn), 0);
    if (first < 0) return;
    // The rows of an ID hold its first occurrences in table order: the row takes the first
    // occurrence that no row before it holds.
    int pair = first;
    const auto holderOf = [this](int referenceRow) { return tableRowOf_[static_cast<std::size_t>(referenceRow)]; };
    while (pair >= 0 && holderOf(pair) >= 0 && holderOf(pair) < tableRow) pair = rowsById_->NextOf(pair);
    int taker = tableRow;
    // Each turn gives the occurrence to the taker and makes its former holder the next taker. A
    // free occurrence has the holder -1, which ends the chain.
    for (; pair >= 0 && taker >= 0; pair = rowsById_->NextOf(pair)) {
        const int holder = holderOf(pair);
        PairRows(taker, pair);
        changed.push_back(taker);
        taker = holder;
    }
    if (taker < 0) {
        // An occurrence was free: the table holds no row of the ID beyond the reference's.
        beyondReference_.erase(first);
        return;
    }
    // Past the reference's last occurrence of the ID.
    if (taker != tableRow) {
        referenceRowOf_[static_cast<std::size_t>(taker)] = -1;
        changed.push_back(taker);
    }
    ++beyondReference_[first];
}

// Example: reference rows 3, 8 and 12 of an ID are held by table rows 10, 20 and 30, and row 10
// lets go. Row 20 takes 3, row 30 takes 8, and 12 is offered to a further row of the ID from row
// 31 on.
void ReferenceTable::PassOn(const StringTable& table, int referenceRow, int from, std::vector<int>& changed) {
    const std::string_view id = rows_.PeekItemText(referenceRow, StringTable::kIdColumn);
    const int first = rowsById_->Find(id, 0);
    tableRowOf_[static_cast<std::size_t>(referenceRow)] = -1;
    int lastMoved = -1;
    for (int next = rowsById_->NextOf(referenceRow); next >= 0; referenceRow = next, next = rowsById_->NextOf(next)) {
        const int holder = tableRowOf_[static_cast<std::size_t>(next)];
        // A free later occurrence means that no row of the ID was left over, so the table need not
        // be searched.
        if (holder < 0) {
            beyondReference_.erase(first);
            return;
        }
        tableRowOf_[static_cast<std::size_t>(next)] = -1;
        PairRows(holder, referenceRow);
        changed.push_back(holder);
        lastMoved = holder;
    }
    // The ID's last occurrence is free: the next row of the ID, if the table holds one beyond.
    const auto beyond = beyondReference_.find(first);
    if (beyond == beyondReference_.end()) return;
    // Rows beyond the reference's count stand after all paired rows of the ID, so the search
    // starts behind the last one moved. If none moved, it starts at `from`, where after a removal
    // the following row now stands.
    for (int row = lastMoved >= 0 ? lastMoved + 1 : from; row < table.GetItemCount(); ++row) {
        if (table.PeekItemText(row, StringTable::kIdColumn) != id) continue;
        PairRows(row, referenceRow);
        changed.push_back(row);
        if (--beyond->second == 0) beyondReference_.erase(beyond);
        return;
    }
    // The count can be too high, as an unpaired row that is removed or renamed does not lower it.
    // A search that finds nothing proves it stale, and dropping it spares the next search.
    beyondReference_.erase(beyond);
}

void ReferenceTable::Restate(const StringTable& table, const std::vector<int>& rows) {
    // Reads the pairs and keys as they are, so callers run it after both are settled.
    for (const int row : rows) SetState(row, StateFor(table, row));
}

}  // namespace murvo::exchange
