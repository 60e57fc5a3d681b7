#include "RowsById.h"

#include <bit>
#include <functional>

namespace murvo::exchange {

RowsById::RowsById(const StringTable& table) : table_(table) {
    const auto count = static_cast<std::size_t>(table.GetItemCount());
    slots_.resize(std::bit_ceil(count * 2 + 2));
    mask_ = slots_.size() - 1;
    next_.assign(count, -1);
    occurrence_.resize(count);
    std::vector<std::size_t> hashes(count);
    for (std::size_t row = 0; row < count; ++row)
        hashes[row] = std::hash<std::string_view>{}(table.PeekItemText(static_cast<int>(row), StringTable::kIdColumn));
    // The slots lie all over a large table: asking for the slot of a row some rows ahead lets
    // the memory fetch them while the rows between are placed.
    constexpr std::size_t kAhead = 16;
    for (int row = 0; row < static_cast<int>(count); ++row) {
        const auto index = static_cast<std::size_t>(row);
        if (index + kAhead < count) __builtin_prefetch(&slots_[hashes[index + kAhead] & mask_]);
        const std::string_view id = table.PeekItemText(row, StringTable::kIdColumn);
        const std::size_t hash = hashes[index];
        Rows& rows = slots_[SlotOf(id, hash)];
        if (rows.first < 0) {
            rows.hash = hash;
            rows.first = row;
        } else {
            next_[static_cast<std::size_t>(rows.last)] = row;
        }
        rows.last = row;
        occurrence_[static_cast<std::size_t>(row)] = rows.count++;
    }
}

std::size_t RowsById::SlotOf(std::string_view id, std::size_t hash) const {
    for (std::size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
        const Rows& rows = slots_[slot];
        if (rows.first < 0) return slot;
        if (rows.hash == hash && table_.PeekItemText(rows.first, StringTable::kIdColumn) == id) return slot;
    }
}

int RowsById::Find(std::string_view id, std::size_t occurrence) const {
    const Rows& rows = slots_[SlotOf(id, std::hash<std::string_view>{}(id))];
    if (rows.first < 0 || occurrence >= rows.count) return -1;
    int row = rows.first;
    for (std::size_t i = 0; i < occurrence; ++i) row = next_[static_cast<std::size_t>(row)];
    return row;
}

std::size_t RowsById::CountOf(std::string_view id) const {
    return slots_[SlotOf(id, std::hash<std::string_view>{}(id))].count;
}

std::vector<int> PairRows(const StringTable& from, const RowsById& fromRows, const RowsById& toRows) {
    std::vector<int> pairs(static_cast<std::size_t>(from.GetItemCount()));
    for (int row = 0; row < from.GetItemCount(); ++row)
        pairs[static_cast<std::size_t>(row)] =
            toRows.Find(from.PeekItemText(row, StringTable::kIdColumn), fromRows.OccurrenceOf(row));
    return pairs;
}

}  // namespace murvo::exchange
