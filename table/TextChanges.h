// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts that a command replaced, each with what it held before: enough to undo the command.
// The old texts lie one after another in large blocks, so that a million changed texts cost
// little more than their bytes and no allocation each.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace murvo {

class StringTable;

// One text that a change replaced, with its own copy of what it held before.
struct TextChange {
    int row = 0;
    int column = 0;
    std::string before;
};

// One kept text read in place; valid until the list changes.
struct TextChangeView {
    int row = 0;
    int column = 0;
    std::string_view before;
};

class TextChanges {
public:
    TextChanges() = default;
    // A list of single changes is taken wherever the kept texts are wanted.
    TextChanges(const std::vector<TextChange>& changes);
    TextChanges(const TextChanges& other);
    TextChanges& operator=(const TextChanges& other);
    TextChanges(TextChanges&&) noexcept = default;
    TextChanges& operator=(TextChanges&&) noexcept = default;

    // Keeps `before` as what the text of `row` and `column` held; changes come in the order
    // they were made.
    void Add(int row, int column, std::string_view before);
    // Room for `changes` changes in all, so that adding them moves nothing.
    void Reserve(std::size_t changes) { records_.reserve(changes); }
    // Takes the changes of `later`, made after these, without copying their texts.
    void Append(TextChanges&& later);

    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    TextChangeView operator[](std::size_t index) const {
        const Record& record = records_[index];
        return {record.row, record.column, std::string_view(record.text, record.size)};
    }
    // The changes copied out one by one, wherever a list of single changes is wanted.
    operator std::vector<TextChange>() const;

    // Puts each kept text back into `table`, last first, and keeps instead the text it takes
    // the place of: the changes undone, or, done again on the result, made again. The result
    // lists the changes the other way round, so that the next swap goes back in the order the
    // texts were changed.
    void SwapWith(StringTable& table);

    // The bytes these changes hold in memory.
    std::size_t MemoryBytes() const;

private:
    struct Record {
        const char* text = nullptr;
        std::size_t size = 0;
        int row = 0;
        int column = 0;
    };

    // A place for `size` bytes that stays where it is as more are kept.
    char* Room(std::size_t size);

    std::vector<Record> records_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t blockBytes_ = 0;
    // The unused end of the last ordinary block.
    char* free_ = nullptr;
    std::size_t room_ = 0;
};

}  // namespace murvo
