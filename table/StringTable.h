// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows of the editor's list: ID, Value and check mark, with the list control's operation
// names and the results it gives for rows that do not exist. The texts live in one byte arena
// and each row is a record of 16 bytes pointing into it, so that a table of many short
// entries costs little more than its texts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace murvo {

class PlacedRows;

// One row with its own copies of the texts.
struct Entry {
    std::string id;
    std::string value;
    bool checked = false;

    bool operator==(const Entry&) const = default;
};

// One row read in place; valid until the table changes.
struct RowView {
    std::string_view id;
    std::string_view value;
    bool checked = false;

    bool operator==(const RowView&) const = default;
    // A row is copied out as an Entry wherever one is wanted.
    operator Entry() const { return Entry{std::string(id), std::string(value), checked}; }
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
    // end (or negative) appends. Returns the new row's index, or -1 when the table holds as
    // many rows as an int can count.
    int InsertItem(int row, std::string_view id);
    // Appends a row with both texts and no check mark, as a loader fills a table: the same as
    // InsertItem at the end and SetItemText of the Value. False when the table is full.
    bool AppendRow(std::string_view id, std::string_view value = {});
    // Replaces one text of an existing row; false (and no change) for a row or column that
    // does not exist.
    bool SetItemText(int row, int column, std::string_view text);
    // A copy of one text; empty for a row or column that does not exist.
    std::string GetItemText(int row, int column) const;
    // The same text without a copy, for scans over many rows; valid until the next change.
    // The texts of a column that were added one after another lie one after another in
    // memory, so a scan may read across them (see Search).
    std::string_view PeekItemText(int row, int column) const {
        if (!Exists(row) || !IsColumn(column)) return {};
        return TextAt(rows_[static_cast<std::size_t>(row)].text[column]);
    }
    // Ask the memory early for a row's record, and once that has come, for its text's bytes:
    // for walking many rows in an order the memory cannot guess. A row that does not exist is
    // passed over.
    void PrefetchRecord(int row) const {
        if (Exists(row)) __builtin_prefetch(&rows_[static_cast<std::size_t>(row)]);
    }
    void PrefetchText(int row, int column) const {
        if (Exists(row) && IsColumn(column) && !arena_.empty())
            __builtin_prefetch(arena_.data() + (rows_[static_cast<std::size_t>(row)].text[column] >> kOffsetShift));
    }
    // 1 when the row's check box is on, 0 otherwise (also for rows that do not exist).
    int GetCheck(int row) const;
    // Only the user changes check marks: the view calls this when a box is toggled.
    bool SetCheck(int row, bool checked);
    bool DeleteItem(int row);
    // Removes every row.
    void DeleteAllItems();
    // Takes every row of `other` in place of this table's rows, in one step; the listener hears
    // one reset.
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

    int GetItemCount() const { return static_cast<int>(rows_.size()); }
    // The row's texts and check mark in place; none for a row that does not exist.
    std::optional<RowView> Row(int row) const;
    // Room for `rows` more rows and `textBytes` more bytes of texts, so that a loader that
    // knows them fills the table without moving it.
    void Reserve(std::size_t rows, std::size_t textBytes = 0);

    // For a loader that knows beforehand how many rows a table holds and where each of their
    // texts goes: makes the table `rows` rows over `textBytes` bytes of texts, none of them
    // written yet, in place of its rows. WritePlacedBytes and PlaceText then give every row
    // both its texts, from several threads at once when they write apart; nothing else may
    // use the table until every row has them, so no view may watch it. Memory is only claimed
    // here, and first touched where the texts are written.
    void PrepareForPlacing(std::size_t rows, std::size_t textBytes);
    // The texts' bytes being placed, for a loader that reads them in place.
    std::span<char> PlacingBytes() { return {arena_.data(), arena_.size()}; }
    // Copies `bytes` to offset `at` of the texts' bytes; the caller keeps within `textBytes`.
    void WritePlacedBytes(std::size_t at, std::string_view bytes) {
        if (!bytes.empty()) std::memcpy(arena_.data() + at, bytes.data(), bytes.size());
    }
    // The longest text PlaceText takes.
    static constexpr std::size_t kLongestPlacedText = (std::size_t{1} << 23) - 2;
    // Makes the `length` bytes written at offset `at` the text of `column` in `row`, the row's
    // check mark off.
    void PlaceText(std::size_t row, int column, std::size_t at, std::size_t length) {
        rows_[row].text[column] = TextRef{at} << kOffsetShift | length;
    }
    // Once every text is placed: how many of the texts' bytes they take, so that the rest
    // counts as unused, as the bytes of texts replaced do.
    void FinishPlacing(std::uint64_t usedBytes) { waste_ = arena_.size() - usedBytes; }

    // Between BeginBatch and EndBatch the listener hears one reset instead of one call per row.
    void BeginBatch();
    void EndBatch();

    void SetListener(TableListener* listener) { listener_ = listener; }

private:
    // Where a text lies in the arena, in one word: the offset in the high 40 bits, the length
    // in the low 23, and one flag bit between them (the ID's holds the row's check mark). A
    // length of 23 one-bits marks a long text, whose 64-bit length precedes its bytes.
    using TextRef = std::uint64_t;
    // Left uninitialised where they are made in bulk, so that a large table's memory is first
    // touched by whatever writes it (see PrepareForPlacing).
    struct RowRecord {
        TextRef text[2];
    };
    template <class T>
    struct UninitializedAllocator : std::allocator<T> {
        template <class U>
        struct rebind {
            using other = UninitializedAllocator<U>;
        };
        UninitializedAllocator() = default;
        template <class U>
        UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
        template <class U>
        void construct(U* at) noexcept {
            ::new (static_cast<void*>(at)) U;
        }
        template <class U, class... Arguments>
        void construct(U* at, Arguments&&... arguments) {
            ::new (static_cast<void*>(at)) U(std::forward<Arguments>(arguments)...);
        }
    };
    using Rows = std::vector<RowRecord, UninitializedAllocator<RowRecord>>;
    using Arena = std::vector<char, UninitializedAllocator<char>>;
    static constexpr int kLengthBits = 23;
    static constexpr TextRef kLongLength = (TextRef{1} << kLengthBits) - 1;
    static constexpr TextRef kFlag = TextRef{1} << kLengthBits;
    static constexpr int kOffsetShift = kLengthBits + 1;

    static bool IsColumn(int column) { return column == kIdColumn || column == kValueColumn; }
    bool Exists(int row) const { return row >= 0 && row < GetItemCount(); }
    // Single-row changes are told only outside a batch, which reports them as one reset.
    bool Notifying() const { return listener_ != nullptr && batchDepth_ == 0; }

    std::string_view TextAt(TextRef ref) const { return TextIn(arena_, ref); }
    static std::string_view TextIn(const Arena& arena, TextRef ref) {
        // An empty arena has no bytes to point at, and a text's bytes are never null.
        if (arena.empty()) return std::string_view("", 0);
        const char* at = arena.data() + (ref >> kOffsetShift);
        std::uint64_t length = ref & kLongLength;
        if (length == kLongLength) {
            std::memcpy(&length, at, sizeof length);
            at += sizeof length;
        }
        return {at, static_cast<std::size_t>(length)};
    }
    // The arena bytes a text takes, its length word included.
    std::uint64_t Footprint(TextRef ref) const;
    // Copies `text` (which may lie in `arena` itself) to the arena's end; keeps the flag bit
    // of `flag`.
    static TextRef Append(Arena& arena, std::string_view text, TextRef flag);
    // Replaces a text, writing over the old bytes when the new text fits in them.
    void Assign(TextRef& ref, std::string_view text);
    // Counts the bytes of `record` as no longer used, then compacts when they are many.
    void Forget(const RowRecord& record);
    void CompactWhenWasteful();
    void Clear();

    Rows rows_;
    Arena arena_;
    // Arena bytes no row refers to any more.
    std::uint64_t waste_ = 0;
    int batchDepth_ = 0;
    TableListener* listener_ = nullptr;
};

}  // namespace murvo
