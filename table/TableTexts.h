// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts of a table's rows, read in place and never changed: a StringTable's, or a game
// file's where they lie in memory, so that what compares two tables need not copy either.
#include <string_view>

#include "GameTableFile.h"
#include "StringTable.h"

namespace murvo {

class TableTexts {
public:
    // Views of the table's texts: its rows must not change while this is in use.
    TableTexts(const StringTable& table) : table_(&table) {}  // NOLINT(google-explicit-constructor)
    // The texts of a game file in memory, which must outlive this.
    TableTexts(const GameFileTexts& file) : file_(file) {}  // NOLINT(google-explicit-constructor)

    int GetItemCount() const { return table_ != nullptr ? table_->GetItemCount() : static_cast<int>(file_.Count()); }
    // One text without a copy; empty for a row or column that does not exist.
    std::string_view PeekItemText(int row, int column) const {
        if (table_ != nullptr) return table_->PeekItemText(row, column);
        return row < 0 ? std::string_view() : file_.Text(static_cast<std::size_t>(row), column);
    }

    // Ask the memory early for a row's record, then for its text, as StringTable's do.
    void PrefetchRecord(int row) const {
        if (table_ != nullptr) table_->PrefetchRecord(row);
        else if (row >= 0) file_.PrefetchRecord(static_cast<std::size_t>(row));
    }
    void PrefetchText(int row, int column) const {
        if (table_ != nullptr) table_->PrefetchText(row, column);
        else if (row >= 0) file_.PrefetchText(static_cast<std::size_t>(row), column);
    }

private:
    const StringTable* table_ = nullptr;
    GameFileTexts file_;
};

}  // namespace murvo
