// SPDX-License-Identifier: GPL-3.0-or-later
#include "StringTable.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <utility>

#include "PlacedRows.h"

namespace murvo {

namespace {

// Waste below this is never worth a compaction, however small the table.
constexpr std::uint64_t kMinimumWaste = std::uint64_t{1} << 16;
// Offsets have 40 bits.
constexpr std::uint64_t kArenaLimit = std::uint64_t{1} << 40;

// True when `positions` rise and all lie below `end`.
bool RiseBelow(std::span<const int> positions, std::size_t end) {
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (positions[i] < 0 || static_cast<std::size_t>(positions[i]) >= end) return false;
        if (i > 0 && positions[i] <= positions[i - 1]) return false;
    }
    return true;
}

// Asks that the whole large pages inside `bytes` at `data` be backed by large pages when first
// touched: filling fresh memory in small pages costs a fault per 4 KiB, which for a large
// table takes longer than copying its texts.
void AdviseLargePages(const void* data, std::size_t bytes) {
#ifdef __linux__
    constexpr std::uintptr_t kLargePage = std::uintptr_t{1} << 21;
    if (bytes < 2 * kLargePage) return;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (start + bytes) & ~(kLargePage - 1);
    // Only advice: a system that declines it fills the memory as before.
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace

std::uint64_t StringTable::Footprint(TextRef ref) const {
    const std::uint64_t length = ref & kLongLength;
    return length == kLongLength ? sizeof(std::uint64_t) + TextAt(ref).size() : length;
}

StringTable::TextRef StringTable::Append(Arena& arena, std::string_view text, TextRef flag) {
    const std::size_t offset = arena.size();
    const bool isLong = text.size() >= kLongLength;
    const std::size_t lengthWord = isLong ? sizeof(std::uint64_t) : 0;
    if (offset + lengthWord + text.size() >= kArenaLimit) throw std::bad_alloc();
    // The text may lie in the arena, which may move when it grows.
    const bool inArena = !text.empty() && text.data() >= arena.data() && text.data() < arena.data() + offset;
    const std::size_t from = inArena ? static_cast<std::size_t>(text.data() - arena.data()) : 0;
    if (isLong) {
        const std::uint64_t length = text.size();
        const auto* word = reinterpret_cast<const char*>(&length);
        arena.insert(arena.end(), word, word + sizeof length);
    }
    if (inArena) {
        arena.resize(offset + lengthWord + text.size());
        std::memcpy(arena.data() + offset + lengthWord, arena.data() + from, text.size());
    } else {
        arena.insert(arena.end(), text.begin(), text.end());
    }
    return TextRef{offset} << kOffsetShift | (flag & kFlag) | (isLong ? kLongLength : text.size());
}

void StringTable::Assign(TextRef& ref, std::string_view text) {
    const std::uint64_t oldLength = ref & kLongLength;
    if (oldLength != kLongLength && text.size() <= oldLength) {
        // The new text fits where the old one was.
        const std::uint64_t offset = ref >> kOffsetShift;
        if (!text.empty()) std::memmove(arena_.data() + offset, text.data(), text.size());
        waste_ += oldLength - text.size();
        ref = offset << kOffsetShift | (ref & kFlag) | text.size();
        return;
    }
    const std::uint64_t oldFootprint = Footprint(ref);
    ref = Append(arena_, text, ref);
    waste_ += oldFootprint;
}

void StringTable::Forget(const RowRecord& record) {
    waste_ += Footprint(record.text[kIdColumn]) + Footprint(record.text[kValueColumn]);
}

void StringTable::CompactWhenWasteful() {
    if (waste_ < kMinimumWaste || waste_ < arena_.size() / 2) return;
    try {
        // Every ID, then every Value, in row order, so that a column's texts lie together.
        std::uint64_t used = 0;
        for (const RowRecord& record : rows_)
            used += Footprint(record.text[kIdColumn]) + Footprint(record.text[kValueColumn]);
        Arena kept;
        kept.reserve(static_cast<std::size_t>(used));
        // With the room reserved, no Append below allocates, so nothing fails halfway.
        for (int column : {kIdColumn, kValueColumn})
            for (RowRecord& record : rows_)
                record.text[column] = Append(kept, TextAt(record.text[column]), record.text[column]);
        arena_ = std::move(kept);
        waste_ = 0;
    } catch (const std::bad_alloc&) {
        // Without the memory for a compacted copy, the table goes on as it is.
    }
}

void StringTable::Clear() {
    rows_.clear();
    arena_.clear();
    waste_ = 0;
}

int StringTable::InsertItem(int row, std::string_view id) {
    // Row indices are ints; a table that cannot name another row refuses it.
    if (rows_.size() >= static_cast<std::size_t>(INT_MAX)) {
        return -1;
    }
    if (row < 0 || row > GetItemCount()) {
        row = GetItemCount();
    }
    RowRecord record{};
    record.text[kIdColumn] = Append(arena_, id, 0);
    record.text[kValueColumn] = Append(arena_, {}, 0);
    const bool notify = Notifying();
    if (notify) {
        listener_->RowAboutToBeInserted(row);
    }
    rows_.insert(rows_.begin() + row, record);
    if (notify) {
        listener_->RowInserted(row);
    }
    return row;
}

bool StringTable::AppendRow(std::string_view id, std::string_view value) {
    // InsertItem at the end and SetItemText of the Value in one step: both texts go to the
    // arena's end, where the two calls would put them, and the listener hears the same calls.
    if (rows_.size() >= static_cast<std::size_t>(INT_MAX)) return false;
    const int row = GetItemCount();
    RowRecord record{};
    record.text[kIdColumn] = Append(arena_, id, 0);
    record.text[kValueColumn] = Append(arena_, value, 0);
    const bool notify = Notifying();
    if (notify) listener_->RowAboutToBeInserted(row);
    rows_.push_back(record);
    if (notify) listener_->RowInserted(row);
    if (value.empty()) return true;
    if (notify) listener_->RowChanged(row, kValueColumn);
    return true;
}

bool StringTable::SetItemText(int row, int column, std::string_view text) {
    if (!Exists(row) || !IsColumn(column)) {
        return false;
    }
    Assign(rows_[static_cast<std::size_t>(row)].text[column], text);
    CompactWhenWasteful();
    if (Notifying()) {
        listener_->RowChanged(row, column);
    }
    return true;
}

std::string StringTable::GetItemText(int row, int column) const { return std::string(PeekItemText(row, column)); }

int StringTable::GetCheck(int row) const {
    return Exists(row) && (rows_[static_cast<std::size_t>(row)].text[kIdColumn] & kFlag) != 0 ? 1 : 0;
}

bool StringTable::SetCheck(int row, bool checked) {
    if (!Exists(row)) {
        return false;
    }
    TextRef& id = rows_[static_cast<std::size_t>(row)].text[kIdColumn];
    id = checked ? id | kFlag : id & ~kFlag;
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
    Forget(rows_[static_cast<std::size_t>(row)]);
    rows_.erase(rows_.begin() + row);
    CompactWhenWasteful();
    if (notify) {
        listener_->RowRemoved(row);
    }
    return true;
}

void StringTable::DeleteAllItems() {
    BeginBatch();
    Clear();
    EndBatch();
}

void StringTable::ReplaceRows(StringTable&& other) {
    BeginBatch();
    rows_ = std::move(other.rows_);
    arena_ = std::move(other.arena_);
    waste_ = other.waste_;
    other.Clear();
    EndBatch();
}

std::size_t StringTable::DeleteCheckedItems(std::size_t limit) {
    const auto checked = [](const RowRecord& record) { return (record.text[kIdColumn] & kFlag) != 0; };
    const auto scanned = rows_.begin() + static_cast<std::ptrdiff_t>(std::min(limit, rows_.size()));
    const auto firstChecked = std::find_if(rows_.begin(), scanned, checked);
    if (firstChecked == scanned) {
        return 0;  // Nothing changes, so the view need not hear of it.
    }
    BeginBatch();
    const auto kept = std::remove_if(firstChecked, scanned, [&](const RowRecord& record) {
        if (!checked(record)) return false;
        Forget(record);
        return true;
    });
    const auto removed = static_cast<std::size_t>(scanned - kept);
    rows_.erase(kept, scanned);
    CompactWhenWasteful();
    EndBatch();
    return removed;
}

std::size_t StringTable::CountCheckedItems(std::size_t limit) const {
    const auto scanned = rows_.begin() + static_cast<std::ptrdiff_t>(std::min(limit, rows_.size()));
    return static_cast<std::size_t>(std::count_if(
        rows_.begin(), scanned, [](const RowRecord& record) { return (record.text[kIdColumn] & kFlag) != 0; }));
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
    // The room is taken first: no text appended below moves the arena, and a failure before
    // the rows move leaves the table as it was.
    std::size_t textBytes = 0;
    for (std::size_t i = 0; i < added; ++i) {
        for (const std::string_view text : {rows.Id(i), rows.Value(i)}) {
            textBytes += text.size() + (text.size() >= kLongLength ? sizeof(std::uint64_t) : 0);
        }
    }
    if (arena_.size() + textBytes >= kArenaLimit) {
        throw std::bad_alloc();
    }
    rows_.reserve(total);
    arena_.reserve(arena_.size() + textBytes);
    // Every ID, then every Value, in row order, as a compaction lays them out, so that the
    // texts of rows put back side by side lie side by side.
    std::vector<RowRecord> records(added);
    for (int column : {kIdColumn, kValueColumn}) {
        for (std::size_t i = 0; i < added; ++i) {
            const bool checked = column == kIdColumn && rows.Checked(i);
            records[i].text[column] =
                Append(arena_, column == kIdColumn ? rows.Id(i) : rows.Value(i), checked ? kFlag : 0);
        }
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
    for (std::size_t left = added, place = total; left > 0;) {
        --place;
        if (static_cast<std::size_t>(rows.Position(left - 1)) == place) {
            rows_[place] = records[--left];
        } else {
            rows_[place] = rows_[--kept];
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
            Forget(rows_[row]);
        } else {
            rows_[place++] = rows_[row];
        }
    }
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(place), rows_.end());
    CompactWhenWasteful();
    EndBatch();
    return true;
}

std::optional<RowView> StringTable::Row(int row) const {
    if (!Exists(row)) return std::nullopt;
    return RowView{PeekItemText(row, kIdColumn), PeekItemText(row, kValueColumn), GetCheck(row) == 1};
}

void StringTable::Reserve(std::size_t rows, std::size_t textBytes) {
    rows_.reserve(rows_.size() + rows);
    // Each long text among them takes a length word too.
    arena_.reserve(arena_.size() + textBytes + textBytes / kLongLength * sizeof(std::uint64_t));
    AdviseLargePages(rows_.data(), rows_.capacity() * sizeof(RowRecord));
    AdviseLargePages(arena_.data(), arena_.capacity());
}

void StringTable::PrepareForPlacing(std::size_t rows, std::size_t textBytes) {
    static_assert(kLongestPlacedText + 1 == kLongLength, "a placed text is never a long one");
    if (textBytes >= kArenaLimit) throw std::bad_alloc();
    Rows placedRows;
    placedRows.resize(rows);
    Arena placedTexts;
    placedTexts.resize(textBytes);
    AdviseLargePages(placedRows.data(), rows * sizeof(RowRecord));
    AdviseLargePages(placedTexts.data(), textBytes);
    rows_ = std::move(placedRows);
    arena_ = std::move(placedTexts);
    waste_ = 0;
}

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
