#pragma once
// The rows of the editor's list: ID, Value and check mark, with the list control's operation
// names and the results it gives for rows that do not exist.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace murvo {

class PlacedRows;

struct Entry {
    std::string id;
    std::string value;
    bool checked = false;

    bool operator==(const Entry&) const = default;
};

// Told of every change to a StringTable, so that a view can follow it. Inside a batch
// (BeginBatch/EndBatch) the single-row calls are left out and one reset stands for them all.
class TableListener {
public:
    virtual ~TableListener() = default;
    virtual void TableAboutToReset() = 0;
    virtual void TableReset() = 0;
    virtual void RowAboutToBeInserted(int row) = 0;
    virtual void RowInserted(int row) = 0;
    virtual void RowAboutToBeRemoved(int row) = 0;
    virtual void RowRemoved(int row) = 0;
    virtual void RowChanged(int row, int column) = 0;
};

class StringTable {
public:
    static constexpr int kIdColumn = 0;
    static constexpr int kValueColumn = 1;

    // Inserts a row with the given ID, an empty Value and no check mark; an index past the
    // end (or negative) appends. Returns the new row's index.
    int InsertItem(int row, std::string_view id);
    // Replaces one text of an existing row; false (and no change) for a row or column that
    // does not exist.
    bool SetItemText(int row, int column, std::string_view text);
    // A copy of one text; empty for a row or column that does not exist.
    std::string GetItemText(int row, int column) const;
    // The same text without a copy, for scans over many rows; valid until the next change.
    std::string_view PeekItemText(int row, int column) const;
    // 1 when the row's check box is on, 0 otherwise (also for rows that do not exist).
    int GetCheck(int row) const;
    // Only the user changes check marks: the view calls this when a box is toggled.
    bool SetCheck(int row, bool checked);
    bool DeleteItem(int row);
    // Removes every row and sets the selection mark to -1.
    void DeleteAllItems();
    // Takes every row of `other` in place of this table's rows, in one step; the selection mark
    // goes to -1, as after DeleteAllItems, and the listener hears one reset.
    void ReplaceRows(StringTable&& other);
    // Removes every checked row among the first `limit` rows in one pass, keeping the order
    // of the others; the same result as DeleteItem from the last such row to the first.
    // Returns the number of rows removed.
    std::size_t DeleteCheckedItems(std::size_t limit);
    std::size_t CountCheckedItems(std::size_t limit) const;
    // Puts each of `rows` at its position, the index it has once all are in, in one pass: the
    // inverse of removing them. False, and no change, when the positions do not rise or one
    // lies past the table that would result.
    bool InsertRows(const PlacedRows& rows);
    // Removes the rows at `positions` (rising indices of existing rows) in one pass, keeping
    // the order of the others. False, and no change, when the positions do not rise or one
    // names no row.
    bool DeleteRows(std::span<const int> positions);

    int GetSelectionMark() const { return selectionMark_; }
    // Stores the mark without testing that the row exists; returns the previous mark.
    int SetSelectionMark(int row);

    int GetItemCount() const { return static_cast<int>(rows_.size()); }
    const Entry* Row(int row) const;
    void Reserve(std::size_t rows) { rows_.reserve(rows); }

    // Between BeginBatch and EndBatch the listener hears one reset instead of one call per row.
    void BeginBatch();
    void EndBatch();

    void SetListener(TableListener* listener) { listener_ = listener; }

private:
    bool Exists(int row) const { return row >= 0 && row < GetItemCount(); }
    // Single-row changes are told only outside a batch, which reports them as one reset.
    bool Notifying() const { return listener_ != nullptr && batchDepth_ == 0; }

    std::vector<Entry> rows_;
    int selectionMark_ = -1;
    int batchDepth_ = 0;
    TableListener* listener_ = nullptr;
};

}  // namespace murvo
