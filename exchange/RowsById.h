// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows of a table found by ID. A repeated ID names several entries; the n-th row with an
// ID in table order is that ID's occurrence n (from 0), and two tables' entries pair up by ID
// and occurrence.
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "StringTable.h"
#include "TableTexts.h"

namespace murvo::exchange {

class RowsById {
public:
    // Holds views of the table's IDs: the table's rows must not change while this is in use.
    explicit RowsById(TableTexts table);

    // The row of `id`'s occurrence `occurrence`, or -1; in constant time, however often the ID
    // repeats.
    int Find(std::string_view id, std::size_t occurrence) const;
    struct Key {
        std::string_view id;
        std::size_t occurrence = 0;
    };
    // The row of each key, as Find gives it, into `rows` (as long as `keys`). Quicker than
    // Find one by one for keys in an order unlike the table's: the memory for several keys
    // ahead is asked for while the current one is looked up.
    void FindAll(std::span<const Key> keys, std::span<int> rows) const;
    std::size_t CountOf(std::string_view id) const;
    std::size_t OccurrenceOf(int row) const { return occurrence_[static_cast<std::size_t>(row)]; }
    // The next row with the same ID as `row`, or -1.
    int NextOf(int row) const { return next_[static_cast<std::size_t>(row)]; }
    // For each row of `from`, this table's row with the same ID and occurrence, or -1: as
    // PairRows gives, without an index of `from`.
    std::vector<int> MatchRows(TableTexts from) const;

private:
    // One slot per ID in an open-addressed table: a million IDs fit without a node each. The
    // slots are split into parts by the hash's top bits, each probed within itself, so that
    // the parts of a large table are filled side by side. A slot is left unset when made, so
    // that each part's thread is the first to write its own slots' pages.
    // Twelve bytes, so that the slots of a million IDs take 24 MiB.
    struct Rows {
        // Bits of the ID's hash that neither its part nor its place in the part tell.
        std::uint32_t tag;
        int first;
        std::uint32_t count;
    };
    // The slot of `id`: its own, or the empty one where it would go.
    std::size_t SlotOf(std::string_view id, std::size_t hash) const;
    int FindHashed(std::string_view id, std::size_t hash, std::size_t occurrence) const;
    std::size_t PartOf(std::size_t hash) const { return partBits_ == 0 ? 0 : hash >> (kHashBits - partBits_); }
    static std::uint32_t TagOf(std::size_t hash) { return static_cast<std::uint32_t>(hash >> (kHashBits / 2)); }
    // Places the rows whose IDs fall in `part`, in table order.
    void PlacePart(std::size_t part, const std::size_t* hashes, std::size_t count);
    // Lays the rows out ID by ID, for finding a late occurrence without walking to it; made
    // the first time one is asked for, since most tables repeat few IDs few times.
    void GroupRows() const;

    static constexpr int kHashBits = std::numeric_limits<std::size_t>::digits;

    TableTexts table_;
    std::unique_ptr<Rows[]> slots_;
    int partBits_ = 0;
    std::size_t partMask_ = 0;
    std::unique_ptr<int[]> next_;
    std::unique_ptr<std::uint32_t[]> occurrence_;
    mutable std::once_flag groupedOnce_;
    // The rows, those of each ID together in table order, and where each ID's first row's
    // group starts.
    mutable std::unique_ptr<int[]> groupedRows_;
    mutable std::unique_ptr<std::uint32_t[]> groupStart_;
};

// For each row of `from`, the row of `to` with the same ID and occurrence, or -1; in time linear
// in the two tables' rows.
std::vector<int> PairRows(TableTexts from, const RowsById& fromRows, const RowsById& toRows);

// Whether the two tables hold the same IDs in the same order, so that each row pairs with
// itself; the parts compared side by side.
bool SameIdsInOrder(TableTexts a, TableTexts b);

// The second row of an ID that more rows have, and how many have it.
struct RepeatedId {
    int row = -1;
    std::size_t count = 0;
};
// Every repeated ID of `table`, by its second row, in table order: as RowsById tells them, in
// a few bytes a row, for a table that needs no index of its rows.
std::vector<RepeatedId> RepeatedIds(TableTexts table);

// Numbers a sequence of IDs as RowsById numbers a table's: 0 for an ID's first time, 1 for its
// second, and so on.
class OccurrenceCounter {
public:
    std::size_t Next(const std::string& id) { return seen_[id]++; }

private:
    std::unordered_map<std::string, std::size_t> seen_;
};

}  // namespace murvo::exchange
