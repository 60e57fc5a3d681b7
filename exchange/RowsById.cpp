// SPDX-License-Identifier: GPL-3.0-or-later
#include "RowsById.h"

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <unordered_map>

#include "Parts.h"

namespace murvo::exchange {

RowsById::RowsById(TableTexts table) : table_(table) {
    const auto count = static_cast<std::size_t>(table.GetItemCount());
    const std::size_t threads = PartsFor(count);
    partBits_ = std::bit_width(threads) - 1;
    const std::size_t parts = std::size_t{1} << partBits_;
    // At most two slots of three taken: probes stay short, and the slots take little memory.
    const std::size_t slotCount = std::bit_ceil(count + count / 2 + 2 * parts);
    partMask_ = slotCount / parts - 1;
    slots_ = std::make_unique_for_overwrite<Rows[]>(slotCount);
    next_ = std::make_unique_for_overwrite<int[]>(count);
    occurrence_ = std::make_unique_for_overwrite<std::uint32_t[]>(count);
    const auto hashes = std::make_unique_for_overwrite<std::size_t[]>(count);
    InParts(parts, [&](std::size_t part) {
        for (std::size_t row = count * part / parts; row < count * (part + 1) / parts; ++row) {
            hashes[row] =
                std::hash<std::string_view>{}(table.PeekItemText(static_cast<int>(row), StringTable::kIdColumn));
            next_[row] = -1;
        }
    });
    InParts(parts, [&](std::size_t part) { PlacePart(part, hashes.get(), count); });
}

void RowsById::PlacePart(std::size_t part, const std::size_t* hashes, std::size_t count) {
    const std::size_t partStart = part * (partMask_ + 1);
    std::fill(&slots_[partStart], &slots_[partStart + partMask_ + 1], Rows{0, -1, 0});
    // Each slot's last row so far, while the part is placed.
    std::vector<int> last(partMask_ + 1, -1);
    std::vector<int> partRows;
    for (std::size_t index = 0; index < count; ++index)
        if (PartOf(hashes[index]) == part) partRows.push_back(static_cast<int>(index));
    // The slots lie all over a large table: asking for the slot of a row some rows ahead lets
    // the memory fetch them while the rows between are placed.
    constexpr std::size_t kAhead = 8;
    for (std::size_t at = 0; at < partRows.size(); ++at) {
        if (at + kAhead < partRows.size())
            __builtin_prefetch(&slots_[partStart + (hashes[partRows[at + kAhead]] & partMask_)]);
        const int row = partRows[at];
        const std::size_t hash = hashes[row];
        const std::size_t slot = SlotOf(table_.PeekItemText(row, StringTable::kIdColumn), hash);
        Rows& rows = slots_[slot];
        int& lastRow = last[slot - partStart];
        if (rows.first < 0) {
            rows.tag = TagOf(hash);
            rows.first = row;
        } else {
            next_[static_cast<std::size_t>(lastRow)] = row;
        }
        lastRow = row;
        occurrence_[static_cast<std::size_t>(row)] = rows.count++;
    }
}

std::size_t RowsById::SlotOf(std::string_view id, std::size_t hash) const {
    const std::size_t partStart = PartOf(hash) * (partMask_ + 1);
    // Past the part's last slot the probe wraps to the part's first, so it stays out of the slots
    // other threads fill.
    for (std::size_t home = hash & partMask_;; home = (home + 1) & partMask_) {
        const Rows& rows = slots_[partStart + home];
        if (rows.first < 0) return partStart + home;
        if (rows.tag == TagOf(hash) && table_.PeekItemText(rows.first, StringTable::kIdColumn) == id)
            return partStart + home;
    }
}

void RowsById::GroupRows() const {
    const auto count = static_cast<std::size_t>(table_.GetItemCount());
    groupedRows_ = std::make_unique_for_overwrite<int[]>(count);
    groupStart_ = std::make_unique_for_overwrite<std::uint32_t[]>(count);
    std::size_t at = 0;
    for (std::size_t first = 0; first < count; ++first) {
        if (occurrence_[first] != 0) continue;
        groupStart_[first] = static_cast<std::uint32_t>(at);
        for (int row = static_cast<int>(first); row >= 0; row = next_[static_cast<std::size_t>(row)])
            groupedRows_[at++] = row;
    }
}

int RowsById::Find(std::string_view id, std::size_t occurrence) const {
    return FindHashed(id, std::hash<std::string_view>{}(id), occurrence);
}

int RowsById::FindHashed(std::string_view id, std::size_t hash, std::size_t occurrence) const {
    // Walking the chain is quicker than the grouped rows' first making, up to a few steps.
    constexpr std::size_t kWalkedSteps = 8;
    const Rows& rows = slots_[SlotOf(id, hash)];
    if (rows.first < 0 || occurrence >= rows.count) return -1;
    int row = rows.first;
    if (occurrence > kWalkedSteps) {
        std::call_once(groupedOnce_, [this] { GroupRows(); });
        return groupedRows_[groupStart_[static_cast<std::size_t>(row)] + occurrence];
    }
    for (std::size_t i = 0; i < occurrence; ++i) row = next_[static_cast<std::size_t>(row)];
    return row;
}

void RowsById::FindAll(std::span<const Key> keys, std::span<int> rows) const {
    // Each key's memory comes in three waits: its slot, then the record of the slot's first
    // row, then that row's ID bytes. Three keys apart by kAhead each, one wait is asked for
    // at each stage, so that the waits of a dozen keys overlap.
    constexpr std::size_t kAhead = 8;
    constexpr std::size_t kWindow = 4 * kAhead;
    std::array<std::size_t, kWindow> hashes{};
    const auto homeOf = [&](std::size_t hash) -> const Rows& {
        return slots_[PartOf(hash) * (partMask_ + 1) + (hash & partMask_)];
    };
    const std::size_t count = std::min(keys.size(), rows.size());
    for (std::size_t at = 0; at < count + 3 * kAhead; ++at) {
        if (at < count) {
            const std::size_t hash = std::hash<std::string_view>{}(keys[at].id);
            hashes[at % kWindow] = hash;
            __builtin_prefetch(&homeOf(hash));
        }
        if (at >= kAhead && at - kAhead < count) {
            const Rows& home = homeOf(hashes[(at - kAhead) % kWindow]);
            table_.PrefetchRecord(home.first);
        }
        if (at >= 2 * kAhead && at - 2 * kAhead < count) {
            const Rows& home = homeOf(hashes[(at - 2 * kAhead) % kWindow]);
            table_.PrefetchText(home.first, StringTable::kIdColumn);
        }
        if (at >= 3 * kAhead && at - 3 * kAhead < count) {
            const std::size_t key = at - 3 * kAhead;
            rows[key] = FindHashed(keys[key].id, hashes[key % kWindow], keys[key].occurrence);
        }
    }
}

std::size_t RowsById::CountOf(std::string_view id) const {
    return slots_[SlotOf(id, std::hash<std::string_view>{}(id))].count;
}

std::vector<int> RowsById::MatchRows(TableTexts from) const {
    const auto count = static_cast<std::size_t>(from.GetItemCount());
    const auto hashes = std::make_unique_for_overwrite<std::size_t[]>(count);
    const std::size_t threads = PartsFor(count);
    InParts(threads, [&](std::size_t part) {
        for (std::size_t row = count * part / threads; row < count * (part + 1) / threads; ++row)
            hashes[row] =
                std::hash<std::string_view>{}(from.PeekItemText(static_cast<int>(row), StringTable::kIdColumn));
    });
    // Each ID's next row to pair, by slot; kUnstarted until its first occurrence in `from`. An
    // ID's slot lies in one part of the slots, so each part pairs its own rows on a thread of
    // its own, in table order.
    constexpr int kUnstarted = -2;
    const std::size_t parts = std::size_t{1} << partBits_;
    std::vector<int> next(parts * (partMask_ + 1), kUnstarted);
    std::vector<int> pairs(count, -1);
    InParts(parts, [&](std::size_t part) {
        std::vector<int> partRows;
        for (std::size_t row = 0; row < count; ++row)
            if (PartOf(hashes[row]) == part) partRows.push_back(static_cast<int>(row));
        constexpr std::size_t kAhead = 8;
        for (std::size_t at = 0; at < partRows.size(); ++at) {
            if (at + kAhead < partRows.size())
                __builtin_prefetch(&slots_[part * (partMask_ + 1) + (hashes[partRows[at + kAhead]] & partMask_)]);
            const int row = partRows[at];
            const std::size_t slot = SlotOf(from.PeekItemText(row, StringTable::kIdColumn), hashes[row]);
            const int first = slots_[slot].first;
            if (first < 0) continue;
            int& pair = next[slot];
            if (pair == kUnstarted) pair = first;
            pairs[static_cast<std::size_t>(row)] = pair;
            if (pair >= 0) pair = next_[static_cast<std::size_t>(pair)];
        }
    });
    return pairs;
}

std::vector<int> PairRows(TableTexts from, const RowsById& fromRows, const RowsById& toRows) {
    // Each ID's rows in `from` are walked beside its rows in `to`, from its first occurrence.
    std::vector<int> pairs(static_cast<std::size_t>(from.GetItemCount()), -1);
    for (int first = 0; first < from.GetItemCount(); ++first) {
        if (fromRows.OccurrenceOf(first) != 0) continue;
        int to = toRows.Find(from.PeekItemText(first, StringTable::kIdColumn), 0);
        for (int row = first; row >= 0 && to >= 0; row = fromRows.NextOf(row), to = toRows.NextOf(to))
            pairs[static_cast<std::size_t>(row)] = to;
    }
    return pairs;
}

bool SameIdsInOrder(TableTexts a, TableTexts b) {
    if (a.GetItemCount() != b.GetItemCount()) return false;
    const auto count = static_cast<std::size_t>(a.GetItemCount());
    const std::size_t parts = PartsFor(count);
    std::vector<char> partSame(parts, 1);
    InParts(parts, [&](std::size_t part) {
        for (auto row = static_cast<int>(count * part / parts); row < static_cast<int>(count * (part + 1) / parts);
             ++row)
            if (a.PeekItemText(row, StringTable::kIdColumn) != b.PeekItemText(row, StringTable::kIdColumn)) {
                partSame[part] = 0;
                return;
            }
    });
    return std::find(partSame.begin(), partSame.end(), 0) == partSame.end();
}

std::vector<RepeatedId> RepeatedIds(TableTexts table) {
    // The IDs' hashes are made side by side; then one bit per hash marks the IDs seen, a second
    // the hashes seen twice, in table order on one thread over bits that stay in the cache.
    // Only the rows whose hash was seen twice (a few in a hundred when no ID repeats) are
    // compared by their texts.
    const auto count = static_cast<std::size_t>(table.GetItemCount());
    const auto hashes = std::make_unique_for_overwrite<std::size_t[]>(count);
    const std::size_t parts = PartsFor(count);
    InParts(parts, [&](std::size_t part) {
        for (std::size_t row = count * part / parts; row < count * (part + 1) / parts; ++row)
            hashes[row] =
                std::hash<std::string_view>{}(table.PeekItemText(static_cast<int>(row), StringTable::kIdColumn));
    });
    const std::size_t mask = std::bit_ceil(std::max<std::size_t>(count * 16, 64)) - 1;
    std::vector<std::uint64_t> seen((mask + 1) / 64, 0);
    std::vector<std::uint64_t> seenTwice((mask + 1) / 64, 0);
    const auto bitOf = [&](std::size_t row) { return std::uint64_t{1} << (hashes[row] & mask) % 64; };
    const auto wordOf = [&](std::size_t row) { return (hashes[row] & mask) / 64; };
    for (std::size_t row = 0; row < count; ++row) {
        std::uint64_t& word = seen[wordOf(row)];
        if ((word & bitOf(row)) != 0) seenTwice[wordOf(row)] |= bitOf(row);
        word |= bitOf(row);
    }
    struct Seen {
        std::size_t count = 0;
        int second = -1;
    };
    std::unordered_map<std::string_view, Seen> byId;
    for (std::size_t row = 0; row < count; ++row) {
        if ((seenTwice[wordOf(row)] & bitOf(row)) == 0) continue;
        Seen& id = byId[table.PeekItemText(static_cast<int>(row), StringTable::kIdColumn)];
        if (++id.count == 2) id.second = static_cast<int>(row);
    }
    std::vector<RepeatedId> repeated;
    for (const auto& [id, found] : byId)
        if (found.count > 1) repeated.push_back({found.second, found.count});
    std::sort(repeated.begin(), repeated.end(), [](const RepeatedId& a, const RepeatedId& b) { return a.row < b.row; });
    return repeated;
}

}  // namespace murvo::exchange
