// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextChanges.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "StringTable.h"

namespace murvo {

namespace {

// Texts are kept in blocks of up to this many bytes, each block as large as all before it, so
// that a few short texts take little room; a text of more than an eighth of it gets a block of
// its own, so that little of a block is left unused.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
constexpr std::size_t kOwnBlock = kBlockBytes / 8;
constexpr std::size_t kFirstBlockBytes = 256;

}  // namespace

TextChanges::TextChanges(const std::vector<TextChange>& changes) {
    records_.reserve(changes.size());
    for (const TextChange& change : changes) Add(change.row, change.column, change.before);
}

TextChanges::TextChanges(const TextChanges& other) {
    records_.reserve(other.size());
    for (std::size_t i = 0; i < other.size(); ++i) {
        const TextChangeView change = other[i];
        Add(change.row, change.column, change.before);
    }
}

TextChanges& TextChanges::operator=(const TextChanges& other) {
    if (this != &other) *this = TextChanges(other);
    return *this;
}

char* TextChanges::Room(std::size_t size) {
    if (size > kOwnBlock) {
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
        blockBytes_ += size;
        return blocks_.back().get();
    }
    if (size > room_) {
        const std::size_t bytes = std::max(size, std::clamp(blockBytes_, kFirstBlockBytes, kBlockBytes));
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(bytes));
        blockBytes_ += bytes;
        free_ = blocks_.back().get();
        room_ = bytes;
    }
    char* room = free_;
    free_ += size;
    room_ -= size;
    return room;
}

void TextChanges::Add(int row, int column, std::string_view before) {
    Record record{nullptr, before.size(), row, column};
    if (!before.empty()) {
        char* room = Room(before.size());
        std::memcpy(room, before.data(), before.size());
        record.text = room;
    }
    records_.push_back(record);
}

void TextChanges::Append(TextChanges&& later) {
    records_.insert(records_.end(), later.records_.begin(), later.records_.end());
    for (std::unique_ptr<char[]>& block : later.blocks_) blocks_.push_back(std::move(block));
    blockBytes_ += later.blockBytes_;
    // Further texts go to the end of the last block taken.
    if (later.free_ != nullptr) {
        free_ = later.free_;
        room_ = later.room_;
    }
    later = TextChanges();
}

TextChanges::operator std::vector<TextChange>() const {
    std::vector<TextChange> changes;
    changes.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) {
        const TextChangeView change = (*this)[i];
        changes.push_back({change.row, change.column, std::string(change.before)});
    }
    return changes;
}

void TextChanges::SwapWith(StringTable& table) {
    TextChanges taken;
    taken.records_.reserve(records_.size());
    for (auto record = records_.rbegin(); record != records_.rend(); ++record) {
        taken.Add(record->row, record->column, table.PeekItemText(record->row, record->column));
        table.SetItemText(record->row, record->column, std::string_view(record->text, record->size));
    }
    *this = std::move(taken);
}

std::size_t TextChanges::MemoryBytes() const { return records_.capacity() * sizeof(Record) + blockBytes_; }

}  // namespace murvo
