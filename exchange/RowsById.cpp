// SPDX-License-Identifier: GPL-3.0-or-later
#include "RowsById.h"

#include <algorithm>
#include <bit>
#include <functional>

#include "Parts.h"

namespace murvo::exchange {

RowsById::RowsById(const StringTable& table) : table_(table) {
    const auto count = static_cast<std::size_t>(table.GetItemCount());
    const std::size_t threads = PartsFor(count);
    partBits_ = std::bit_width(threads) - 1;
    const std::size_t parts = std::size_t{1} << partBits_;
    const std::size_t slotCount = std::bit_ceil(count * 2 + 2 * parts);
    partMask_ = slotCount / parts - 1;
    slots_ = std::make_unique_for_overwrite<Rows[]>(slotCount);
    next_ = std::make_unique_for_overwrite<int[]>(count);
    occurrence_ = std::make_unique_for_overwrite<std::uint32_t[]>(count);
    grouped_ = std::make_unique_for_overwrite<int[]>(count);
    const auto hashes = std::make_unique_for_overwrite<std::size_t[]>(count);
    InParts(parts, [&](std::size_t part) {
        for (std::size_t row = count * part / parts; row < count * (part + 1) / parts; ++row) {
            hashes[row] =
                std::hash<std::string_view>{}(table.PeekItemText(static_cast<int>(row), StringTable::kIdColumn));
            next_[row] = -1;
        }
    });
    std::vector<std::vector<int>> partRows(parts);
    InParts(parts, [&](std::size_t part) {
        for (std::size_t index = 0; index < count; ++index)
            if (PartOf(hashes[index]) == part) partRows[part].push_back(static_cast<int>(index));
    });
    std::vector<std::size_t> bases(parts, 0);
    for (std::size_t part = 1; part < parts; ++part) bases[part] = bases[part - 1] + partRows[part - 1].size();
    InParts(parts, [&](std::size_t part) { PlacePart(part, hashes.get(), partRows[part], bases[part]); });
}

void RowsById::PlacePart(std::size_t part, const std::size_t* hashes, const std::vector<int>& partRows,
                         std::size_t base) {
    const std::size_t partStart = part * (partMask_ + 1);
    std::fill(&slots_[partStart], &slots_[partStart + partMask_ + 1], Rows{0, -1, -1, 0, 0});
    // The slot of each row, relative to the part's first.
    std::vector<std::uint32_t> slotOfRow(partRows.size());
    // The slots lie all over a large table: asking for the slot of a row some rows ahead lets
    // the memory fetch them while the rows between are placed.
    constexpr std::size_t kAhead = 16;
    for (std::size_t at = 0; at < partRows.size(); ++at) {
        if (at + kAhead < partRows.size())
            __builtin_prefetch(&slots_[partStart + (hashes[partRows[at + kAhead]] & partMask_)]);
        const int row = partRows[at];
        const std::size_t hash = hashes[row];
        const std::size_t slot = SlotOf(table_.PeekItemText(row, StringTable::kIdColumn), hash);
        slotOfRow[at] = static_cast<std::uint32_t>(slot - partStart);
        Rows& rows = slots_[slot];
        if (rows.first < 0) {
            rows.tag = TagOf(hash);
            rows.first = row;
        } else {
            next_[static_cast<std::size_t>(rows.last)] = row;
        }
        rows.last = row;
        occurrence_[static_cast<std::size_t>(row)] = rows.count++;
    }
    std::size_t start = base;
    for (std::size_t slot = partStart; slot <= partStart + partMask_; ++slot) {
        slots_[slot].start = static_cast<std::uint32_t>(start);
        start += slots_[slot].count;
    }
    for (std::size_t at = 0; at < partRows.size(); ++at) {
        const int row = partRows[at];
        grouped_[slots_[partStart + slotOfRow[at]].start + occurrence_[static_cast<std::size_t>(row)]] = row;
    }
}

std::size_t RowsById::SlotOf(std::string_view id, std::size_t hash) const {
    const std::size_t partStart = PartOf(hash) * (partMask_ + 1);
    for (std::size_t home = hash & partMask_;; home = (home + 1) & partMask_) {
        const Rows& rows = slots_[partStart + home];
        if (rows.first < 0) return partStart + home;
        if (rows.tag == TagOf(hash) && table_.PeekItemText(rows.first, StringTable::kIdColumn) == id)
            return partStart + home;
    }
}

int RowsById::Find(std::string_view id, std::size_t occurrence) const {
    const Rows& rows = slots_[SlotOf(id, std::hash<std::string_view>{}(id))];
    if (rows.first < 0 || occurrence >= rows.count) return -1;
    return grouped_[rows.start + occurrence];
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
