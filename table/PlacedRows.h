// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Rows together with the positions they hold in a table: what a deletion took out, kept so
// that it can be put back. The texts lie one after another in one buffer, so that many short
// rows cost little more than their bytes.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace murvo {

class StringTable;

class PlacedRows {
public:
    // Rows come in the order of their positions, each position above the one before.
    void Add(int position, std::string_view id, std::string_view value, bool checked);
    void Reserve(std::size_t rows, std::size_t textBytes);

    std::size_t Count() const { return positions_.size(); }
    int Position(std::size_t i) const { return positions_[i]; }
    std::span<const int> Positions() const { return positions_; }
    std::string_view Id(std::size_t i) const { return Text(2 * i); }
    std::string_view Value(std::size_t i) const { return Text(2 * i + 1); }
    bool Checked(std::size_t i) const { return checked_[i]; }
    // The bytes these rows hold in memory.
    std::size_t MemoryBytes() const;

private:
    std::string_view Text(std::size_t slot) const {
        const std::size_t begin = slot == 0 ? 0 : ends_[slot - 1];
        return std::string_view(texts_).substr(begin, ends_[slot] - begin);
    }

    std::vector<int> positions_;
    // Where each row's ID and then its Value end in texts_.
    std::vector<std::size_t> ends_;
    std::string texts_;
    std::vector<bool> checked_;
};

// Copies of the checked rows among the first `limit`, with their positions.
PlacedRows CopyCheckedRows(const StringTable& table, std::size_t limit);
// A copy of one row with its position; none when the row does not exist.
PlacedRows CopyRow(const StringTable& table, int row);

}  // namespace murvo
