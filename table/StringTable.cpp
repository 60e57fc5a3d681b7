#include "StringTable.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "PlacedRows.h"

namespace murvo {

namespace {

// True when `positions` rise and all lie below `end`.
bool RiseBelow(std::span<const int> positions, std::size_t end) {
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (positions[i] < 0 || static_cast<std::size_t>(positions[i]) >= end) return false;
        if (i > 0 && positions[i] <= positions[i - 1]) return false;
    }
    return true;
}

bool IsColumn(int column) { return column == StringTable::kIdColumn || column == StringTable::kValueColumn; }

std::string& TextOf(Entry& entry, int column) { return column == StringTable::kIdColumn ? entry.id : entry.value; }

const std::string& TextOf(const Entry& entry, int column) {
    return column == StringTable::kIdColumn ? entry.id : entry.value;
}

}  // namespace

int StringTable::InsertItem(int row, std::string_view id) {
    // Row indices are ints; a table that cannot name another row refuses it.
    if (rows_.size() >= static_cast<std::size_t>(INT_MAX)) {
        return -1;
    }
    if (row < 0 || row > GetItemCount()) {
        row = GetItemCount();
    }
    const bool notify = Notifying();
    if (notify) {
        listener_->RowAboutToBeInserted(row);
    }
    rows_.insert(rows_.begin() + row, Entry{std::string(id), std::string(), false});
    if (notify) {
        listener_->RowInserted(row);
    }
    return row;
}

bool StringTable::SetItemText(int row, int column, std::string_view text) {
    if (!Exists(row) || !IsColumn(column)) {
        return false;
    }
    TextOf(rows_[static_cast<std::size_t>(row)], column).assign(text);
    if (Notifying()) {
        listener_->RowChanged(row, column);
    }
    return true;
}

std::string StringTable::GetItemText(int row, int column) const { return std::string(PeekItemText(row, column)); }

std::string_view StringTable::PeekItemText(int row, int column) const {
    if (!Exists(row) || !IsColumn(column)) {
        return {};
    }
    return TextOf(rows_[static_cast<std::size_t>(row)], column);
}

int StringTable::GetCheck(int row) const { return Exists(row) && rows_[static_cast<std::size_t>(row)].checked ? 1 : 0; }

bool StringTable::SetCheck(int row, bool checked) {
    if (!Exists(row)) {
        return false;
    }
    rows_[static_cast<std::size_t>(row)].checked = checked;
    // The check box is drawn in the ID column.
    if (Notifying()) {
        listener_->RowChanged(row, kIdColumn);
    }
    return true;
}

bool StringTable::DeleteItem(int row) {
    if (!Exists(row)) {
        return false;
    }
    const bool notify = Notifying();
    if (notify) {
        listener_->RowAboutToBeRemoved(row);
    }
    rows_.erase(rows_.begin() + row);
    if (notify) {
        listener_->RowRemoved(row);
    }
    return true;
}

void StringTable::DeleteAllItems() {
    BeginBatch();
    rows_.clear();
    selectionMark_ = -1;
    EndBatch();
}

void StringTable::ReplaceRows(StringTable&& other) {
    BeginBatch();
    rows_ = std::move(other.rows_);
    other.rows_.clear();
    selectionMark_ = -1;
    EndBatch();
}

std::size_t StringTable::DeleteCheckedItems(std::size_t limit) {
    const auto scanned = rows_.begin() + static_cast<std::ptrdiff_t>(std::min(limit, rows_.size()));
    const auto firstChecked = std::find_if(rows_.begin(), scanned, [](const Entry& entry) { return entry.checked; });
    if (firstChecked == scanned) {
        return 0;  // Nothing changes, so the view need not hear of it.
    }
    BeginBatch();
    const auto kept = std::remove_if(firstChecked, scanned, [](const Entry& entry) { return entry.checked; });
    const auto removed = static_cast<std::size_t>(scanned - kept);
    rows_.erase(kept, scanned);
    EndBatch();
    return removed;
}

std::size_t StringTable::CountCheckedItems(std::size_t limit) const {
    const auto scanned = rows_.begin() + static_cast<std::ptrdiff_t>(std::min(limit, rows_.size()));
    return static_cast<std::size_t>(
        std::count_if(rows_.begin(), scanned, [](const Entry& entry) { return entry.checked; }));
}

bool StringTable::InsertRows(const PlacedRows& rows) {
    const std::size_t added = rows.Count();
    const std::size_t total = rows_.size() + added;
    if (total > static_cast<std::size_t>(INT_MAX) || !RiseBelow(rows.Positions(), total)) {
        return false;
    }
    if (added == 0) {
        return true;
    }
    const bool one = added == 1 && Notifying();
    if (one) {
        listener_->RowAboutToBeInserted(rows.Position(0));
    } else {
        BeginBatch();
    }
    // From the end down, each place takes the last row put back that belongs there, else the
    // last row of the table not yet moved; below the first row put back nothing moves.
    std::size_t kept = rows_.size();
    rows_.resize(total);
    std::size_t left = added;
    for (std::size_t place = total; left > 0;) {
        --place;
        if (static_cast<std::size_t>(rows.Position(left - 1)) == place) {
            --left;
            rows_[place] = Entry{std::string(rows.Id(left)), std::string(rows.Value(left)), rows.Checked(left)};
        } else {
            rows_[place] = std::move(rows_[--kept]);
        }
    }
    if (one) {
        listener_->RowInserted(rows.Position(0));
    } else {
        EndBatch();
    }
    return true;
}

bool StringTable::DeleteRows(std::span<const int> positions) {
    if (!RiseBelow(positions, rows_.size())) {
        return false;
    }
    if (positions.empty()) {
        return true;
    }
    if (positions.size() == 1) {
        return DeleteItem(positions[0]);
    }
    BeginBatch();
    std::size_t place = static_cast<std::size_t>(positions[0]);
    std::size_t next = 0;
    for (std::size_t row = place; row < rows_.size(); ++row) {
        if (next < positions.size() && static_cast<std::size_t>(positions[next]) == row) {
            ++next;
        } else {
            rows_[place++] = std::move(rows_[row]);
        }
    }
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(place), rows_.end());
    EndBatch();
    return true;
}

int StringTable::SetSelectionMark(int row) {
    const int previous = selectionMark_;
    selectionMark_ = row;
    return previous;
}

const Entry* StringTable::Row(int row) const { return Exists(row) ? &rows_[static_cast<std::size_t>(row)] : nullptr; }

void StringTable::BeginBatch() {
    // A view must hear of a reset before the rows change under it.
    if (batchDepth_++ == 0 && listener_ != nullptr) {
        listener_->TableAboutToReset();
    }
}

void StringTable::EndBatch() {
    if (batchDepth_ == 0) {
        return;  // Unbalanced: there is no batch to end.
    }
    if (--batchDepth_ == 0 && listener_ != nullptr) {
        listener_->TableReset();
    }
}

}  // namespace murvo
