// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's binary string table format: a header of three 32-bit little-endian words
// (entryCount, idBlockSize, valueBlockSize), an entry table of (idOffset, valueOffset) records,
// then the ID block and the Value block.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "GameTableLayout.h"
#include "Status.h"
#include "StringTable.h"

namespace murvo {

struct LinePairLayout;

struct GameTableHeader {
    std::uint32_t entryCount = 0;
    std::uint32_t idBlockSize = 0;
    std::uint32_t valueBlockSize = 0;
};

// The texts of a game file held in memory, read where they lie: the rows ReadEntries would
// make, without a copy of any of them. Valid while the file's bytes are.
class GameFileTexts {
public:
    std::size_t Count() const { return header_.entryCount; }
    // The text of `column` (StringTable's column numbers) in entry `row`; empty for an entry
    // or column that does not exist.
    std::string_view Text(std::size_t row, int column) const;
    // Ask the memory early for an entry's record, and once that has come, for its text's bytes,
    // as StringTable's do.
    void PrefetchRecord(std::size_t row) const {
        if (row < Count()) __builtin_prefetch(records_.data() + 8 * row);
    }
    void PrefetchText(std::size_t row, int column) const {
        if (row < Count()) __builtin_prefetch(Text(row, column).data());
    }

private:
    friend class GameFileConverter;

    GameTableHeader header_;
    std::string_view records_;
    std::string_view blocks_;
    bool idsEndAtLastNul_ = false;
};

// Reads a game file from a stream, in blocks rather than whole, so that a large file costs
// little memory and time. Refused, with a message naming the file and the problem: a file
// shorter than its header and entry table say, offsets (after the first record's, which are
// ignored) that decrease or lie past their block, a CR in any text and an LF in an ID. Bytes
// after the Value block are not part of the table: BytesAfterValueBlock counts them. Open makes the checks that need no
// more than the header and the entry table; a text the line-pair form cannot hold is found only on its way out, when
// part of the output is written: write into a temporary file (WriteFileAtomically), or drop the table, so that nothing
// of it is kept.
class GameFileConverter {
public:
    // A file that cannot seek (a pipe, a FIFO) is read as a stream of unknown size.
    Status Open(const std::filesystem::path& file);
    // Reads from `in`'s position on; `size` is the stream's length when known (a file, bytes in
    // memory), none for a pipe, whose length shows only at its end. A file shorter than its
    // header says gets the same refusal either way, but without the size, a CR in a text before
    // the end may be found first. The stream must outlive the converter.
    Status Open(std::istream& in, std::optional<std::uint64_t> size, const std::string& fileName);
    // Reads a game file held whole in memory (a mapped file, say), which must outlive the
    // converter. Every check is made here, the texts' too, so that WriteLinePairs can then
    // fail only in writing.
    Status Open(std::string_view bytes, const std::string& fileName);

    // Whether Header() holds the file's header: after an Open that read 12 bytes, even a
    // refused one.
    bool HasHeader() const { return hasHeader_; }
    const GameTableHeader& Header() const { return header_; }

    // After a successful Open: every ID then CR LF, then every Value then CR LF. `layout`,
    // when given, receives where the lines went once all are written.
    Status WriteLinePairs(std::ostream& out, const std::string& outName, LinePairLayout* layout = nullptr);
    // After a successful Open: appends the entries to `table` as rows; an empty table of a
    // file held in memory takes them in one step, as ReplaceRows.
    Status ReadEntries(StringTable& table);
    // After a successful Open of a file in memory: its texts where they lie, checked as
    // ReadEntries would check them.
    GameFileTexts TextsInPlace() const;

    // After a successful ReadEntries or WriteLinePairs: how many bytes follow the Value block
    // (a second table joined on, say), which no entry takes. A stream of unknown size is read
    // on to its end to count them.
    std::uint64_t BytesAfterValueBlock();

private:
    Status ReadEntryTable();
    Status CheckTexts();
    template <class Slots>
    Status AppendEntries(Slots& slots, StringTable& table) const;
    Status Ended() const;

    std::string fileName_;
    std::ifstream file_;
    std::istream* in_ = nullptr;
    std::optional<std::uint64_t> size_;
    std::uint64_t taken_ = 0;
    bool hasHeader_ = false;
    GameTableHeader header_;
    std::string headerBytes_;
    std::string recordBytes_;
    // The entry table: recordBytes_, or a part of bytes_.
    std::string_view records_;
    // The whole file, when it is held in memory.
    std::optional<std::string_view> bytes_;
    // Whether the ID block of bytes_ holds no NUL but those that end slots.
    bool idsEndAtLastNul_ = false;
    std::optional<std::uint64_t> bytesAfterValueBlock_;
};

// Reads the regular game file `file` in place of `table`'s rows, which stay as they were on
// failure. The file's texts are read by offset straight into the table's memory, in parts side
// by side, so that no mapping of the file sits beside the copy. The message names the file and
// the reason: what GameFileConverter refuses, a lack of memory, or a file that shrank meanwhile.
// `bytesAfterValueBlock`, when given, receives how many bytes follow the Value block.
Status ReadGameTableFile(const std::filesystem::path& file, StringTable& table,
                         std::uint64_t* bytesAfterValueBlock = nullptr);

// Checks rows in table order for what a game file cannot hold, so that whatever the writer
// writes, the reader opens again as the same entries.
class GameRowCheck {
public:
    // What in the next row keeps it out of a game file ("its ID holds a NUL byte"), or empty:
    // a text the reader refuses, a NUL in an ID, or blocks past 32 bits with the rows before.
    std::string Next(std::string_view id, std::string_view value);
    // The same for a row known by the lengths of its texts and what game_layout::IdProblem and
    // ValueProblem say of them (nullptr when nothing), so that a row need not be held whole.
    std::string Next(std::uint64_t idLength, std::uint64_t valueLength, const char* idProblem,
                     const char* valueProblem) {
        // A block that is already too large was reported with the row that made it so.
        const bool idBlockWasFull = idBlockSize_ > game_layout::kMaxBlockSize;
        const bool valueBlockWasFull = valueBlockSize_ > game_layout::kMaxBlockSize;
        idBlockSize_ += idLength + 1;
        valueBlockSize_ += valueLength + 1;
        // Nearly every row: nothing to say, and no text to make.
        if (idProblem == nullptr && valueProblem == nullptr && idBlockSize_ <= game_layout::kMaxBlockSize &&
            valueBlockSize_ <= game_layout::kMaxBlockSize)
            return {};
        return Problem(idBlockWasFull, valueBlockWasFull, idProblem, valueProblem);
    }

private:
    std::string Problem(bool idBlockWasFull, bool valueBlockWasFull, const char* idProblem,
                        const char* valueProblem) const;

    std::uint64_t idBlockSize_ = 0;
    std::uint64_t valueBlockSize_ = 0;
};

// The first of rows 0..count-1 that the game format cannot hold, or -1; `why` receives the
// reason.
int FirstUnwritableGameRow(const StringTable& table, std::uint32_t count, std::string* why = nullptr);

// The refusal of a game file that cannot hold entry `row` (counted from 0) for `why`, a reason
// that GameRowCheck gave.
Status RefuseUnwritableGameRow(const std::string& fileName, std::size_t row, std::string_view id,
                               const std::string& why);

// Writes rows 0..count-1 as a canonical game file: each ID slot the ID plus one NUL, each
// Value slot the Value plus one NUL, offsets from 0, block sizes the sums. Refuses, writing
// nothing, a table that FirstUnwritableGameRow rejects; the message names the entry.
Status WriteGameTable(std::ostream& out, const StringTable& table, std::uint32_t count, const std::string& fileName);
Status WriteGameTableFile(const std::filesystem::path& file, const StringTable& table, std::uint32_t count);

}  // namespace murvo
