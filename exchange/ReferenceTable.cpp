#include "ReferenceTable.h"

#include <algorithm>
#include <utility>

#include "Parts.h"

namespace murvo::exchange {

ReferenceTable::ReferenceTable(StringTable&& rows, std::filesystem::path file)
    : rows_(std::move(rows)), file_(std::move(file)), rowsById_(std::make_unique<RowsById>(rows_)) {}

void ReferenceTable::PairWith(const StringTable& table) {
    const auto count = static_cast<std::size_t>(table.GetItemCount());
    const RowsById tableRows(table);
    referenceRowOf_.resize(count);
    states_.resize(count);
    // The pairs are found and checked in parts side by side; each part counts its own rows.
    const std::size_t parts = PartsFor(count);
    std::vector<std::size_t> translated(parts, 0);
    std::vector<std::size_t> problems(parts, 0);
    InParts(parts, [&](std::size_t part) {
        for (std::size_t row = count * part / parts; row < count * (part + 1) / parts; ++row) {
            const auto tableRow = static_cast<int>(row);
            referenceRowOf_[row] =
                rowsById_->Find(table.PeekItemText(tableRow, StringTable::kIdColumn), tableRows.OccurrenceOf(tableRow));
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
    if (!CheckEntry(table.PeekItemText(tableRow, StringTable::kIdColumn), source, value, tableRow, {}).empty())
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
    for (CheckProblem& problem : CheckEntry(table.PeekItemText(tableRow, StringTable::kIdColumn), ValueOf(pair),
                                            table.PeekItemText(tableRow, StringTable::kValueColumn), tableRow, {}))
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
    // A row that had no pair took no occurrence of its old ID that another row could take.
    std::vector<std::string> ids{std::string(id)};
    if (pair >= 0) ids.push_back(rows_.GetItemText(pair, StringTable::kIdColumn));
    std::vector<int> changed;
    PairAgain(table, std::move(ids), changed);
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
    PairAgain(table, {table.GetItemText(row, StringTable::kIdColumn)}, changed);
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
    tableRowOf_[static_cast<std::size_t>(pair)] = -1;
    PairAgain(table, {rows_.GetItemText(pair, StringTable::kIdColumn)}, changed);
    return changed;
}

void ReferenceTable::PairAgain(const StringTable& table, std::vector<std::string> ids, std::vector<int>& changed) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // The rows holding one of the IDs, found in parts side by side and kept in table order;
    // each then takes its ID's next occurrence.
    const auto count = static_cast<std::size_t>(table.GetItemCount());
    const std::size_t parts = PartsFor(count);
    std::vector<std::vector<std::pair<int, std::size_t>>> found(parts);
    InParts(parts, [&](std::size_t part) {
        for (auto row = static_cast<int>(count * part / parts); row < static_cast<int>(count * (part + 1) / parts);
             ++row) {
            const std::string_view id = table.PeekItemText(row, StringTable::kIdColumn);
            for (std::size_t k = 0; k < ids.size(); ++k)
                if (id == ids[k]) found[part].emplace_back(row, k);
        }
    });
    std::vector<std::size_t> occurrences(ids.size(), 0);
    std::vector<std::pair<int, int>> moved;
    for (const auto& partFound : found)
        for (const auto& [row, k] : partFound) {
            const int pair = rowsById_->Find(ids[k], occurrences[k]++);
            if (pair != referenceRowOf_[static_cast<std::size_t>(row)]) moved.emplace_back(row, pair);
        }
    // Every old pair is let go before the new ones are made, so that a pair passed from one row
    // to another is not undone.
    for (const auto& [row, pair] : moved) {
        const int old = referenceRowOf_[static_cast<std::size_t>(row)];
        if (old >= 0 && tableRowOf_[static_cast<std::size_t>(old)] == row)
            tableRowOf_[static_cast<std::size_t>(old)] = -1;
    }
    for (const auto& [row, pair] : moved) {
        referenceRowOf_[static_cast<std::size_t>(row)] = pair;
        if (pair >= 0) tableRowOf_[static_cast<std::size_t>(pair)] = row;
        SetState(row, StateFor(table, row));
        changed.push_back(row);
    }
}

}  // namespace murvo::exchange
