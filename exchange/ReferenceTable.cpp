// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReferenceTable.h"

#include <algorithm>
#include <utility>

#include "Parts.h"

namespace murvo::exchange {

ReferenceTable::ReferenceTable(StringTable&& rows, std::filesystem::path file)
    : rows_(std::move(rows)), file_(std::move(file)), rowsById_(std::make_unique<RowsById>(rows_)) {}

void ReferenceTable::PairWith(const StringTable& table) {
    const auto count = static_cast<std::size_t>(table.GetItemCount());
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
            if (state & (kChecked | kUnpaired)) ++problems[part];
        }
    });
    translated_ = 0;
    problemRows_ = 0;
    for (std::size_t part = 0; part < parts; ++part) {
        translated_ += translated[part];
        problemRows_ += problems[part];
    }
    beyondReference_.clear();
    for (const std::vector<int>& partBeyond : beyond)
        for (const int first : partBeyond) ++beyondReference_[first];
    tableRowOf_.assign(static_cast<std::size_t>(rows_.GetItemCount()), -1);
    for (std::size_t row = 0; row < count; ++row)
        if (referenceRowOf_[row] >= 0)
            tableRowOf_[static_cast<std::size_t>(referenceRowOf_[row])] = static_cast<int>(row);
}

int ReferenceTable::ReferenceRowOf(int tableRow) const {
    if (tableRow < 0 || static_cast<std::size_t>(tableRow) >= referenceRowOf_.size()) return -1;
    return referenceRowOf_[static_cast<std::size_t>(tableRow)];
}

int ReferenceTable::TableRowOf(int referenceRow) const {
    if (referenceRow < 0 || static_cast<std::size_t>(referenceRow) >= tableRowOf_.size()) return -1;
    return tableRowOf_[static_cast<std::size_t>(referenceRow)];
}

ReferenceTable::State ReferenceTable::StateFor(const StringTable& table, int tableRow) const {
    const int pair = ReferenceRowOf(tableRow);
    if (pair < 0) return kUnpaired;
    const std::string_view value = table.PeekItemText(tableRow, StringTable::kValueColumn);
    const std::string_view source = ValueOf(pair);
    State state = IsTranslated(value, source) ? kTranslated : State{0};
    if (!CheckEntry(table.PeekItemText(tableRow, StringTable::kIdColumn), source, value, tableRow, options_).empty())
        state |= kChecked;
    return state;
}

void ReferenceTable::Count(State state, int by) {
    if (state & kTranslated) translated_ += static_cast<std::size_t>(by);
    if (state & (kChecked | kUnpaired)) problemRows_ += static_cast<std::size_t>(by);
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
    return texts;
}

std::vector<int> ReferenceTable::TextChanged(const StringTable& table, int row, int column) {
    if (row < 0 || static_cast<std::size_t>(row) >= states_.size() || row >= table.GetItemCount()) return {};
    if (column == StringTable::kValueColumn) {
        if (SetState(row, StateFor(table, row))) return {row};
        return {};
    }
    // The ID column also tells of a check mark; an ID that still names its pair changed nothing.
    const int pair = ReferenceRowOf(row);
    const std::string_view id = table.PeekItemText(row, StringTable::kIdColumn);
    if (pair >= 0 && rows_.PeekItemText(pair, StringTable::kIdColumn) == id) return {};
    // The old ID's pair passes on; a row that had no pair took no occurrence another row could take.
    std::vector<int> changed;
    if (pair >= 0) {
        referenceRowOf_[static_cast<std::size_t>(row)] = -1;
        changed.push_back(row);
        PassOn(table, pair, row, changed);
    }
    TakeOccurrence(table, row, changed);
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    Restate(table, changed);
    return changed;
}

std::vector<int> ReferenceTable::RowInserted(const StringTable& table, int row) {
    if (row < 0 || static_cast<std::size_t>(row) > states_.size()) return {};
    referenceRowOf_.insert(referenceRowOf_.begin() + row, -1);
    states_.insert(states_.begin() + row, kUnpaired);
    Count(kUnpaired, 1);
    for (int& tableRow : tableRowOf_)
        if (tableRow >= row) ++tableRow;
    std::vector<int> changed;
    TakeOccurrence(table, row, changed);
    Restate(table, changed);
    // The new row's state, when it stays without a pair, is the one it came in with.
    if (std::find(changed.begin(), changed.end(), row) == changed.end()) SetState(row, StateFor(table, row));
    return changed;
}

std::vector<int> ReferenceTable::RowRemoved(const StringTable& table, int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= states_.size()) return {};
    const int pair = referenceRowOf_[static_cast<std::size_t>(row)];
    Count(states_[static_cast<std::size_t>(row)], -1);
    referenceRowOf_.erase(referenceRowOf_.begin() + row);
    states_.erase(states_.begin() + row);
    for (int& tableRow : tableRowOf_)
        if (tableRow > row) --tableRow;
    std::vector<int> changed;
    if (pair < 0) return changed;
    PassOn(table, pair, row, changed);
    Restate(table, changed);
    return changed;
}

void ReferenceTable::PairRows(int tableRow, int referenceRow) {
    referenceRowOf_[static_cast<std::size_t>(tableRow)] = referenceRow;
    tableRowOf_[static_cast<std::size_t>(referenceRow)] = tableRow;
}

void ReferenceTable::TakeOccurrence(const StringTable& table, int tableRow, std::vector<int>& changed) {
    const int first = rowsById_->Find(table.PeekItemText(tableRow, StringTable::kIdColumn), 0);
    if (first < 0) return;
    // The rows of an ID hold its first occurrences in table order: the row takes the first
    // occurrence that no row before it holds.
    int pair = first;
    const auto holderOf = [this](int referenceRow) { return tableRowOf_[static_cast<std::size_t>(referenceRow)]; };
    while (pair >= 0 && holderOf(pair) >= 0 && holderOf(pair) < tableRow) pair = rowsById_->NextOf(pair);
    int taker = tableRow;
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

void ReferenceTable::PassOn(const StringTable& table, int referenceRow, int from, std::vector<int>& changed) {
    const std::string_view id = rows_.PeekItemText(referenceRow, StringTable::kIdColumn);
    const int first = rowsById_->Find(id, 0);
    tableRowOf_[static_cast<std::size_t>(referenceRow)] = -1;
    int lastMoved = -1;
    for (int next = rowsById_->NextOf(referenceRow); next >= 0; referenceRow = next, next = rowsById_->NextOf(next)) {
        const int holder = tableRowOf_[static_cast<std::size_t>(next)];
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
    for (int row = lastMoved >= 0 ? lastMoved + 1 : from; row < table.GetItemCount(); ++row) {
        if (table.PeekItemText(row, StringTable::kIdColumn) != id) continue;
        PairRows(row, referenceRow);
        changed.push_back(row);
        if (--beyond->second == 0) beyondReference_.erase(beyond);
        return;
    }
    beyondReference_.erase(beyond);
}

void ReferenceTable::Restate(const StringTable& table, const std::vector<int>& rows) {
    for (const int row : rows) SetState(row, StateFor(table, row));
}

}  // namespace murvo::exchange
