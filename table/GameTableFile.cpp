// SPDX-License-Identifier: GPL-3.0-or-later
#include "GameTableFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "AtomicFile.h"
#include "BufferedOutput.h"
#include "Bytes.h"
#include "FileMessages.h"
#include "GameTableLayout.h"
#include "LinePairLoader.h"
#include "LinePairToGame.h"
#include "Parts.h"
#include "ReadFile.h"

namespace murvo {

using game_layout::kHeaderSize;
using game_layout::kRecordSize;

namespace {

std::uint32_t WordAt(const char* bytes) {
    unsigned char b[4];
    std::memcpy(b, bytes, 4);
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

enum Column { kIds = 0, kValues = 1 };
const char* ColumnName(Column column) { return column == kIds ? "ID" : "Value"; }

Status Refuse(const std::string& fileName, const std::string& problem) {
    return Status::Fail(fileName + " is not a valid game string table file: " + problem + ".");
}

GameTableHeader HeaderOf(std::string_view firstBytes) {
    return {WordAt(firstBytes.data()), WordAt(firstBytes.data() + 4), WordAt(firstBytes.data() + 8)};
}

// Checks that a file of `fileSize` bytes is as long as its header says; without a header
// (`hasHeader` false) it is too short for one.
Status CheckLength(const GameTableHeader& header, bool hasHeader, std::uint64_t fileSize, const std::string& fileName) {
    if (!hasHeader || fileSize < kHeaderSize)
        return Refuse(fileName, "it has " + std::to_string(fileSize) + " bytes, fewer than the 12 of a header");
    // 64-bit sums: no entry count or block size can wrap them.
    const std::uint64_t tableEnd = kHeaderSize + kRecordSize * header.entryCount;
    if (tableEnd > fileSize)
        return Refuse(fileName, "its header announces " + std::to_string(header.entryCount) +
                                    " entries, whose entry table ends at byte " + std::to_string(tableEnd) +
                                    ", but the file has only " + std::to_string(fileSize) + " bytes");
    const std::uint64_t fileEnd = tableEnd + header.idBlockSize + header.valueBlockSize;
    if (fileEnd > fileSize)
        return Refuse(fileName, "its header says the file holds " + std::to_string(fileEnd) +
                                    " bytes, but it has only " + std::to_string(fileSize));
    return Status::Ok();
}

std::uint64_t EntryTableSize(const GameTableHeader& header) { return kRecordSize * header.entryCount; }
std::uint64_t BlocksSize(const GameTableHeader& header) {
    return std::uint64_t{header.idBlockSize} + header.valueBlockSize;
}

// Where the slots of each block end, from the entry table: slot k of a column runs from record
// k's offset (0 for the first record, whose offsets are ignored) to record k + 1's offset, the
// last one to its block's size.
class SlotBounds {
public:
    SlotBounds(const GameTableHeader& header, std::string_view records) : header_(header), records_(records) {}

    std::uint32_t Count() const { return header_.entryCount; }
    std::uint32_t BlockSize(Column column) const {
        return column == kIds ? header_.idBlockSize : header_.valueBlockSize;
    }
    std::uint32_t Start(Column column, std::uint32_t k) const { return k == 0 ? 0 : Offset(column, k); }
    std::uint32_t End(Column column, std::uint32_t k) const {
        return k + 1 == Count() ? BlockSize(column) : Offset(column, k + 1);
    }

    // Offsets that decrease or lie past their block would give slots outside it.
    Status Check(const std::string& fileName) const {
        if (OffsetsInOrder()) return Status::Ok();
        for (Column column : {kIds, kValues}) {
            const std::string name = ColumnName(column);
            std::uint32_t previous = 0;
            for (std::uint32_t k = 1; k < Count(); ++k) {
                const std::uint32_t offset = Offset(column, k);
                if (offset >= previous && offset <= BlockSize(column)) {
                    previous = offset;
                    continue;
                }
                const std::string which =
                    "the " + name + " offset of entry " + std::to_string(k + 1) + " (" + std::to_string(offset) + ")";
                if (offset < previous)
                    return Refuse(fileName, which + " is smaller than that of entry " + std::to_string(k) + " (" +
                                                std::to_string(previous) + ")");
                return Refuse(fileName, which + " lies past the end of the " + name + " block (" +
                                            std::to_string(BlockSize(column)) + " bytes)");
            }
        }
        return Status::Ok();
    }

private:
    // Whether no offset decreases or lies past its block: one pass over both columns without a
    // branch per record, which the compiler makes wide; only a file that fails it has the first
    // offset out of order named.
    bool OffsetsInOrder() const {
        if (Count() < 2) return true;
        const std::uint32_t idBlock = BlockSize(kIds);
        const std::uint32_t valueBlock = BlockSize(kValues);
        // The first record's offsets are ignored: the second's follow 0.
        bool outOfOrder = Offset(kIds, 1) > idBlock || Offset(kValues, 1) > valueBlock;
        for (std::uint32_t k = 2; k < Count(); ++k) {
            const std::uint32_t id = Offset(kIds, k);
            const std::uint32_t value = Offset(kValues, k);
            // Or-ed as numbers, so that the loop has no branch per record.
            const unsigned wrong =
                static_cast<unsigned>(id < Offset(kIds, k - 1)) | static_cast<unsigned>(id > idBlock) |
                static_cast<unsigned>(value < Offset(kValues, k - 1)) | static_cast<unsigned>(value > valueBlock);
            outOfOrder |= wrong != 0;
        }
        return !outOfOrder;
    }
    std::uint32_t Offset(Column column, std::uint32_t k) const {
        return WordAt(records_.data() + kRecordSize * k + 4 * static_cast<std::size_t>(column));
    }

    GameTableHeader header_;
    std::string_view records_;
};

// The text of an ID slot: its bytes before the first NUL; a slot without NUL is all ID.
std::string_view IdTextOf(std::string_view slot) {
    const void* nul = std::memchr(slot.data(), '\0', slot.size());
    return nul == nullptr ? slot
                          : slot.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - slot.data()));
}

// The same for a slot known to hold no NUL but, perhaps, its last byte.
std::string_view IdTextBeforeLastNul(std::string_view slot) {
    return !slot.empty() && slot.back() == '\0' ? slot.substr(0, slot.size() - 1) : slot;
}

// The text of a Value slot: every byte but its terminator; an empty slot is an empty Value.
std::string_view ValueTextOf(std::string_view slot) { return slot.empty() ? slot : slot.substr(0, slot.size() - 1); }

// The text of a slot of `column` in a file in memory; `idsEndAtLastNul` says what
// MemorySlots::IdsEndAtLastNul said of its blocks.
std::string_view TextOfSlot(Column column, std::string_view slot, bool idsEndAtLastNul) {
    if (column == kValues) return ValueTextOf(slot);
    return idsEndAtLastNul ? IdTextBeforeLastNul(slot) : IdTextOf(slot);
}

Status RefuseText(const std::string& fileName, Column column, std::uint32_t k, const char* what) {
    return Refuse(fileName, "the " + std::string(ColumnName(column)) + " of entry " +
                                std::to_string(std::uint64_t{k} + 1) + " holds " + what +
                                ", which would break the lines of its text form");
}

// Whether a stretch of bytes holds a CR or a LF at all: the texts cut from a stretch without
// them need no check of their own.
struct LineBreaks {
    bool carriageReturn = true;
    bool lineFeed = true;

    static LineBreaks In(std::string_view bytes) { return {Holds(bytes, '\r'), Holds(bytes, '\n')}; }
};

// Takes bytes from a stream and counts them, so that a stream of unknown size shows its
// length where it ends.
class StreamSource {
public:
    StreamSource(std::istream& in, bool sizeKnown, std::uint64_t& taken)
        : in_(in), sizeKnown_(sizeKnown), taken_(taken) {}

    // Appends `count` bytes to `bytes`; false when the stream ends or fails first. A stream
    // of known size was checked against its header, so its bytes are there to read at once;
    // otherwise `bytes` grows as they come, so that a stream shorter than its header says
    // costs no more memory than it holds.
    bool Append(std::string& bytes, std::uint64_t count) {
        constexpr std::uint64_t kFirstStep = 1 << 16;
        const std::uint64_t end = bytes.size() + count;
        while (bytes.size() < end) {
            const std::size_t filled = bytes.size();
            const std::uint64_t step = sizeKnown_ ? count : std::max<std::uint64_t>(filled, kFirstStep);
            const auto wanted = static_cast<std::size_t>(std::min(end - filled, step));
            bytes.resize(filled + wanted);
            const std::size_t got = Read(bytes.data() + filled, wanted);
            bytes.resize(filled + got);
            if (got < wanted) return false;
        }
        return true;
    }
    // Passes over `count` bytes; false when the stream ends or fails first.
    bool Skip(std::uint64_t count) {
        errno = 0;
        in_.ignore(static_cast<std::streamsize>(count));
        taken_ += static_cast<std::uint64_t>(in_.gcount());
        return static_cast<std::uint64_t>(in_.gcount()) == count;
    }
    // Reads up to `count` bytes into `into`; how many came.
    std::size_t Read(char* into, std::size_t count) {
        errno = 0;
        in_.read(into, static_cast<std::streamsize>(count));
        const auto got = static_cast<std::size_t>(in_.gcount());
        taken_ += got;
        return got;
    }

private:
    std::istream& in_;
    bool sizeKnown_;
    std::uint64_t& taken_;
};

// Hands out the slots of the two blocks one after another, through one reused buffer, so
// that a large file costs no more memory than its largest slot.
class StreamSlots {
public:
    // `blocksSize` bounds what will be read, so that a small file takes a small buffer.
    StreamSlots(StreamSource& source, std::uint64_t blocksSize)
        : source_(source),
          capacity_(static_cast<std::size_t>(std::clamp<std::uint64_t>(blocksSize, 1, kBufferSize))),
          buffer_(new char[capacity_]) {}
    // False when the stream ends or fails before `length` more bytes.
    bool Next(std::uint32_t length, std::string_view& slot) {
        if (end_ - begin_ < length && !Fill(length)) return false;
        if (end_ - begin_ >= length) {
            slot = std::string_view(buffer_.get() + begin_, length);
            begin_ += length;
        } else {
            slot = large_;
        }
        return true;
    }
    // Which line breaks the stretch that the last slot came from may hold.
    LineBreaks Breaks() const { return breaks_; }
    std::string_view IdText(std::string_view slot) const { return IdTextOf(slot); }

private:
    static constexpr std::size_t kBufferSize = 1 << 18;

    bool Fill(std::size_t length) {
        const std::size_t kept = end_ - begin_;
        if (length > capacity_) {
            // A slot larger than the buffer is gathered on its own.
            large_.assign(buffer_.get() + begin_, kept);
            begin_ = end_ = 0;
            const bool complete = source_.Append(large_, length - kept);
            breaks_ = LineBreaks::In(large_);
            return complete;
        }
        std::memmove(buffer_.get(), buffer_.get() + begin_, kept);
        begin_ = 0;
        end_ = kept + source_.Read(buffer_.get() + kept, capacity_ - kept);
        breaks_ = LineBreaks::In(std::string_view(buffer_.get(), end_));
        return end_ >= length;
    }

    StreamSource& source_;
    std::size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::string large_;
    LineBreaks breaks_;
};

// What the ID block of a file in memory holds: how many NULs, how many CRs and LFs together,
// and how many nonempty slots end in a NUL. One pass counts the bytes of each short run in
// lanes of one-byte sums, which the compiler turns into wide comparisons, and looks at the
// ends of the slots in that run while it is in the cache.
struct IdBlockBytes {
    std::uint64_t nuls = 0;
    std::uint64_t lineBreaks = 0;
    std::uint64_t slotsEndingInNul = 0;

    static IdBlockBytes In(std::string_view ids, const SlotBounds& bounds) {
        IdBlockBytes counted;
        std::uint32_t k = 0;
        std::uint32_t start = 0;
        const auto endsUpTo = [&](std::size_t limit) {
            for (; k < bounds.Count() && bounds.End(kIds, k) <= limit; ++k) {
                const std::uint32_t end = bounds.End(kIds, k);
                counted.slotsEndingInNul += end > start && ids[end - 1] == '\0' ? 1 : 0;
                start = end;
            }
        };
        for (std::size_t runStart = 0; runStart < ids.size(); runStart += kCountRun) {
            const std::string_view run = ids.substr(runStart, kCountRun);
            counted.Count(run);
            endsUpTo(runStart + run.size());
        }
        endsUpTo(ids.size());
        return counted;
    }

private:
    void Count(std::string_view run) {
        std::uint8_t nulLanes[kCountLanes] = {};
        std::uint8_t breakLanes[kCountLanes] = {};
        std::size_t i = 0;
        for (; i + kCountLanes <= run.size(); i += kCountLanes) {
            for (std::size_t lane = 0; lane < kCountLanes; ++lane) {
                const char byte = run[i + lane];
                nulLanes[lane] = static_cast<std::uint8_t>(nulLanes[lane] + (byte == '\0'));
                breakLanes[lane] = static_cast<std::uint8_t>(breakLanes[lane] + ((byte == '\r') | (byte == '\n')));
            }
        }
        for (; i < run.size(); ++i) {
            nuls += run[i] == '\0' ? 1 : 0;
            lineBreaks += run[i] == '\r' || run[i] == '\n' ? 1 : 0;
        }
        for (std::size_t lane = 0; lane < kCountLanes; ++lane) {
            nuls += nulLanes[lane];
            lineBreaks += breakLanes[lane];
        }
    }
};

// Hands out the slots of the two blocks of a file held in memory, as views into it. The
// file's length was checked against its header, so every slot is there.
class MemorySlots {
public:
    // One search over each whole block tells whether any of its texts needs a check, and one
    // count of the ID block's NULs whether each ID ends where its slot's last byte is a NUL.
    MemorySlots(std::string_view blocks, const SlotBounds& bounds)
        : blocks_(blocks),
          idBlockSize_(bounds.BlockSize(kIds)),
          valueBreaks_{Holds(blocks.substr(idBlockSize_), '\r'), false} {
        const IdBlockBytes counted = IdBlockBytes::In(blocks.substr(0, idBlockSize_), bounds);
        // A CR or LF is rare: the block is searched again for which of them it holds.
        idBreaks_ = counted.lineBreaks == 0 ? LineBreaks{false, false} : LineBreaks::In(blocks.substr(0, idBlockSize_));
        idsEndAtLastNul_ = counted.nuls == counted.slotsEndingInNul;
    }

    bool Next(std::uint32_t length, std::string_view& slot) {
        slot = blocks_.substr(position_, length);
        start_ = position_;
        position_ += length;
        return true;
    }
    // Which line breaks the block of the last slot holds.
    LineBreaks Breaks() const { return start_ < idBlockSize_ ? idBreaks_ : valueBreaks_; }
    // Whether no text of either block can hold what the text form cannot.
    bool Clean() const { return !idBreaks_.carriageReturn && !idBreaks_.lineFeed && !valueBreaks_.carriageReturn; }
    // Whether the ID block holds no NUL but those that end slots.
    bool IdsEndAtLastNul() const { return idsEndAtLastNul_; }
    std::string_view IdText(std::string_view slot) const { return TextOfSlot(kIds, slot, idsEndAtLastNul_); }

private:
    std::string_view blocks_;
    std::size_t idBlockSize_;
    LineBreaks valueBreaks_;
    LineBreaks idBreaks_;
    bool idsEndAtLastNul_ = false;
    std::size_t position_ = 0;
    std::size_t start_ = 0;
};

// The blocks, and the slots, of a whole game file in memory, whose length was checked against
// `header`.
std::string_view BlocksOf(std::string_view file, const GameTableHeader& header) {
    return file.substr(kHeaderSize + EntryTableSize(header), BlocksSize(header));
}
MemorySlots SlotsOf(std::string_view file, const GameTableHeader& header, std::string_view records) {
    return MemorySlots(BlocksOf(file, header), SlotBounds(header, records));
}

// Walks the texts of one column in table order, refusing one that the text form cannot hold.
// `onText(k, text)` receives each; when `slots` runs out, the walk ends with `ended()`.
template <class Slots, class Ended, class OnText>
Status WalkColumn(const SlotBounds& bounds, Column column, Slots& slots, const std::string& fileName,
                  const Ended& ended, OnText&& onText) {
    std::uint32_t start = 0;
    std::string_view slot;
    for (std::uint32_t k = 0; k < bounds.Count(); ++k) {
        const std::uint32_t end = bounds.End(column, k);
        if (!slots.Next(end - start, slot)) return ended();
        start = end;
        const LineBreaks breaks = slots.Breaks();
        const std::string_view text = column == kIds ? slots.IdText(slot) : ValueTextOf(slot);
        const bool mayBreak = breaks.carriageReturn || (column == kIds && breaks.lineFeed);
        if (mayBreak) {
            const char* what = column == kIds ? game_layout::IdProblem(text) : game_layout::ValueProblem(text);
            if (what != nullptr) return RefuseText(fileName, column, k, what);
        }
        onText(k, text);
    }
    return Status::Ok();
}

// Every ID line, then every Value line, each ended by CR LF; `notes` notes where they go.
template <class Slots, class Ended>
Status WriteLines(const SlotBounds& bounds, Slots& slots, const std::string& fileName, const Ended& ended,
                  std::ostream& out, const std::string& outName, LinePairLayoutNotes& notes) {
    // Each text is at most its slot, and each line adds its CR LF.
    const std::uint64_t blocksSize = std::uint64_t{bounds.BlockSize(kIds)} + bounds.BlockSize(kValues);
    BufferedOutput lines(out, blocksSize + 4 * std::uint64_t{bounds.Count()});
    for (Column column : {kIds, kValues}) {
        const auto line = [&](std::uint32_t k, std::string_view text) {
            notes.Line(column == kValues, k, text.size());
            lines.AppendLine(text);
        };
        if (Status walked = WalkColumn(bounds, column, slots, fileName, ended, line); !walked.ok()) return walked;
    }
    if (!lines.Finish()) return CannotWrite(outName, "write error");
    notes.Finish();
    return Status::Ok();
}

// The same for a file in memory whose texts were checked: each text is cut from its slot and
// copied, with no check and no refusal left to make.
Status WriteCheckedLines(const SlotBounds& bounds, std::string_view blocks, bool idsEndAtLastNul, std::ostream& out,
                         const std::string& outName, LinePairLayoutNotes& notes) {
    BufferedOutput lines(out, blocks.size() + 4 * std::uint64_t{bounds.Count()});
    const char* block = blocks.data();
    for (Column column : {kIds, kValues}) {
        std::uint32_t start = 0;
        for (std::uint32_t k = 0; k < bounds.Count(); ++k) {
            const std::uint32_t end = bounds.End(column, k);
            const std::string_view slot(block + start, end - start);
            const std::string_view text = TextOfSlot(column, slot, idsEndAtLastNul);
            notes.Line(column == kValues, k, text.size());
            lines.AppendLine(text, static_cast<std::size_t>(blocks.data() + blocks.size() - text.data()));
            start = end;
        }
        block += bounds.BlockSize(column);
    }
    if (!lines.Finish()) return CannotWrite(outName, "write error");
    notes.Finish();
    return Status::Ok();
}

// Places the texts of rows [first, end) of a file in memory, whose texts were checked, each
// where its slot lies in `blocks`; `used` receives how many bytes they take. False when a slot
// is longer than a placed text can be. Takes no memory and throws nothing, so that it can run
// on a thread of its own.
bool PlaceSlots(std::string_view blocks, const SlotBounds& bounds, bool idsEndAtLastNul, std::uint32_t first,
                std::uint32_t end, StringTable& table, std::uint64_t& used, bool bytesInPlace = false) {
    // Summed here, apart from `used`, which the parts keep side by side.
    std::uint64_t textBytes = 0;
    for (Column column : {kIds, kValues}) {
        const std::size_t block = column == kIds ? 0 : bounds.BlockSize(kIds);
        for (std::uint32_t k = first; k < end; ++k) {
            const std::uint32_t start = bounds.Start(column, k);
            const std::string_view slot = blocks.substr(block + start, bounds.End(column, k) - start);
            if (slot.size() > StringTable::kLongestPlacedText) return false;
            const std::string_view text = TextOfSlot(column, slot, idsEndAtLastNul);
            if (!bytesInPlace) table.WritePlacedBytes(block + start, text);
            table.PlaceText(k, column, block + start, text.size());
            textBytes += text.size();
        }
    }
    used = textBytes;
    return true;
}

// Places every text of `table`, prepared for `blocks`, in parts side by side: each text goes
// where its slot lies in the blocks, so that no part waits to learn how long the texts before
// its own are. `bytesInPlace` when the blocks were read into the table's own bytes. False when
// a slot is too long for a placed text.
bool PlaceEntries(std::string_view blocks, const SlotBounds& bounds, bool idsEndAtLastNul, StringTable& table,
                  bool bytesInPlace) {
    const std::uint32_t n = bounds.Count();
    const std::size_t parts = PartsFor(n);
    std::vector<std::uint64_t> used(parts);
    const std::unique_ptr<bool[]> placed(new bool[parts]());
    InParts(parts, [&](std::size_t part) {
        const auto first = static_cast<std::uint32_t>(std::uint64_t{n} * part / parts);
        const auto end = static_cast<std::uint32_t>(std::uint64_t{n} * (part + 1) / parts);
        placed[part] = PlaceSlots(blocks, bounds, idsEndAtLastNul, first, end, table, used[part], bytesInPlace);
    });
    if (!std::all_of(placed.get(), placed.get() + parts, [](bool ok) { return ok; })) return false;
    std::uint64_t usedBytes = 0;
    for (const std::uint64_t bytes : used) usedBytes += bytes;
    table.FinishPlacing(usedBytes);
    return true;
}

// The entries of a file in memory, whose texts were checked, as a table made in parts side by
// side. None when a slot is too long for a placed text.
std::optional<StringTable> PlacedEntries(std::string_view blocks, const SlotBounds& bounds, bool idsEndAtLastNul) {
    StringTable table;
    table.PrepareForPlacing(bounds.Count(), blocks.size());
    if (!PlaceEntries(blocks, bounds, idsEndAtLastNul, table, false)) return std::nullopt;
    return table;
}

// Refuses a text of the blocks of a file in memory that the text form cannot hold; tells
// whether each ID ends at its slot's last NUL.
Status CheckTextsOf(std::string_view blocks, const SlotBounds& bounds, const std::string& fileName,
                    bool& idsEndAtLastNul) {
    MemorySlots slots(blocks, bounds);
    idsEndAtLastNul = slots.IdsEndAtLastNul();
    if (slots.Clean()) return Status::Ok();
    // Every slot of a file in memory is there: the walk never ends early.
    const auto ended = [&] { return CannotRead(fileName, "the file ended early"); };
    for (Column column : {kIds, kValues}) {
        Status walked = WalkColumn(bounds, column, slots, fileName, ended, [](std::uint32_t, std::string_view) {});
        if (!walked.ok()) return walked;
    }
    return Status::Ok();
}

// Runs a read, turning a lack of memory into a refusal that names the file.
template <class Read>
Status RefuseWhenOutOfMemory(const std::string& fileName, const Read& read) {
    try {
        return read();
    } catch (const std::bad_alloc&) {
        return Status::Fail(NotEnoughMemoryMessage("load", fileName));
    }
}

}  // namespace

namespace game_layout {

const char* IdProblem(std::string_view id) {
    // The writer asks this of every row, and most IDs hold no byte below CR at all: the
    // smallest byte tells at once.
    unsigned char smallest = 0xFF;
    for (const char byte : id) smallest = std::min(smallest, static_cast<unsigned char>(byte));
    if (smallest > '\r') return nullptr;
    if (Holds(id, '\r')) return "a CR byte";
    if (Holds(id, '\n')) return "a line feed";
    if (Holds(id, '\0')) return "a NUL byte";
    return nullptr;
}

const char* ValueProblem(std::string_view value) { return Holds(value, '\r') ? "a CR byte" : nullptr; }

}  // namespace game_layout

Status GameFileConverter::Open(const std::filesystem::path& file) {
    if (Status opened = OpenForReading(file, file_); !opened.ok()) return opened;
    std::error_code error;
    std::optional<std::uint64_t> size;
    if (std::filesystem::is_regular_file(file, error)) {
        const std::uintmax_t bytes = std::filesystem::file_size(file, error);
        if (error) return CannotRead(file.string(), error.message());
        size = bytes;
    }
    return Open(file_, size, file.string());
}

Status GameFileConverter::Open(std::istream& in, std::optional<std::uint64_t> size, const std::string& fileName) {
    in_ = &in;
    bytes_.reset();
    size_ = size;
    fileName_ = fileName;
    taken_ = 0;
    hasHeader_ = false;
    header_ = {};
    bytesAfterValueBlock_.reset();
    return RefuseWhenOutOfMemory(fileName_, [this] { return ReadEntryTable(); });
}

Status GameFileConverter::ReadEntryTable() {
    StreamSource source(*in_, size_.has_value(), taken_);
    headerBytes_.clear();
    if (!source.Append(headerBytes_, std::min(size_.value_or(kHeaderSize), kHeaderSize))) return Ended();
    hasHeader_ = headerBytes_.size() == kHeaderSize;
    if (hasHeader_) header_ = HeaderOf(headerBytes_);
    // Without a size, the length checks wait for the stream's end, should it come early.
    if (size_) {
        if (Status checked = CheckLength(header_, hasHeader_, *size_, fileName_); !checked.ok()) return checked;
    }
    recordBytes_.clear();
    const bool complete = source.Append(recordBytes_, EntryTableSize(header_));
    records_ = recordBytes_;
    if (!complete) return Ended();
    // Without entries no slot is read, so a stream's blocks are made sure of here.
    if (!size_ && header_.entryCount == 0 && !source.Skip(BlocksSize(header_))) return Ended();
    return SlotBounds(header_, records_).Check(fileName_);
}

Status GameFileConverter::Open(std::string_view bytes, const std::string& fileName) {
    in_ = nullptr;
    bytes_ = bytes;
    size_ = bytes.size();
    fileName_ = fileName;
    taken_ = bytes.size();
    bytesAfterValueBlock_.reset();
    hasHeader_ = bytes.size() >= kHeaderSize;
    header_ = hasHeader_ ? HeaderOf(bytes) : GameTableHeader{};
    if (Status checked = CheckLength(header_, hasHeader_, bytes.size(), fileName_); !checked.ok()) return checked;
    records_ = bytes.substr(kHeaderSize, static_cast<std::size_t>(EntryTableSize(header_)));
    if (Status checked = SlotBounds(header_, records_).Check(fileName_); !checked.ok()) return checked;
    return CheckTexts();
}

Status GameFileConverter::CheckTexts() {
    return CheckTextsOf(BlocksOf(*bytes_, header_), SlotBounds(header_, records_), fileName_, idsEndAtLastNul_);
}

Status GameFileConverter::WriteLinePairs(std::ostream& out, const std::string& outName, LinePairLayout* layout) {
    if (bytes_) {
        // Open checked every text of a file in memory.
        LinePairLayoutNotes notes(layout, header_.entryCount);
        return WriteCheckedLines(SlotBounds(header_, records_), BlocksOf(*bytes_, header_), idsEndAtLastNul_, out,
                                 outName, notes);
    }
    return RefuseWhenOutOfMemory(fileName_, [&] {
        LinePairLayoutNotes notes(layout, header_.entryCount);
        StreamSource source(*in_, size_.has_value(), taken_);
        StreamSlots slots(source, BlocksSize(header_));
        return WriteLines(
            SlotBounds(header_, records_), slots, fileName_, [this] { return Ended(); }, out, outName, notes);
    });
}

Status GameFileConverter::ReadEntries(StringTable& table) {
    return RefuseWhenOutOfMemory(fileName_, [&] {
        // Open checked every text of a file in memory, so an empty table can take them all at once.
        if (bytes_ && table.GetItemCount() == 0) {
            std::optional<StringTable> placed =
                PlacedEntries(BlocksOf(*bytes_, header_), SlotBounds(header_, records_), idsEndAtLastNul_);
            if (placed) {
                table.ReplaceRows(std::move(*placed));
                return Status::Ok();
            }
        }
        if (bytes_) {
            MemorySlots slots = SlotsOf(*bytes_, header_, records_);
            return AppendEntries(slots, table);
        }
        StreamSource source(*in_, size_.has_value(), taken_);
        StreamSlots slots(source, BlocksSize(header_));
        return AppendEntries(slots, table);
    });
}

template <class Slots>
Status GameFileConverter::AppendEntries(Slots& slots, StringTable& table) const {
    const SlotBounds bounds(header_, records_);
    const int first = table.GetItemCount();
    // A file of known size was checked against its header, so its blocks are there to
    // hold; the texts of a stream take room only as they come.
    table.Reserve(header_.entryCount, size_ ? static_cast<std::size_t>(BlocksSize(header_)) : 0);
    const auto ended = [this] { return Ended(); };
    const Status ids = WalkColumn(bounds, kIds, slots, fileName_, ended,
                                  [&](std::uint32_t, std::string_view id) { table.AppendRow(id); });
    if (!ids.ok()) return ids;
    return WalkColumn(bounds, kValues, slots, fileName_, ended, [&](std::uint32_t k, std::string_view value) {
        table.SetItemText(first + static_cast<int>(k), StringTable::kValueColumn, value);
    });
}

GameFileTexts GameFileConverter::TextsInPlace() const {
    GameFileTexts texts;
    if (!bytes_) return texts;
    texts.header_ = header_;
    texts.records_ = records_;
    texts.blocks_ = BlocksOf(*bytes_, header_);
    texts.idsEndAtLastNul_ = idsEndAtLastNul_;
    return texts;
}

std::string_view GameFileTexts::Text(std::size_t row, int column) const {
    if (row >= Count() || (column != kIds && column != kValues)) return {};
    const SlotBounds bounds(header_, records_);
    const auto which = static_cast<Column>(column);
    const auto k = static_cast<std::uint32_t>(row);
    const std::size_t block = which == kIds ? 0 : header_.idBlockSize;
    const std::uint32_t start = bounds.Start(which, k);
    return TextOfSlot(which, blocks_.substr(block + start, bounds.End(which, k) - start), idsEndAtLastNul_);
}

std::uint64_t GameFileConverter::BytesAfterValueBlock() {
    if (bytesAfterValueBlock_) return *bytesAfterValueBlock_;
    const std::uint64_t fileEnd = kHeaderSize + EntryTableSize(header_) + BlocksSize(header_);
    std::uint64_t size = size_.value_or(taken_);
    if (!size_ && in_ != nullptr) {
        char rest[1 << 16];
        while (in_->read(rest, sizeof rest) || in_->gcount() > 0) size += static_cast<std::uint64_t>(in_->gcount());
    }
    bytesAfterValueBlock_ = size > fileEnd ? size - fileEnd : 0;
    return *bytesAfterValueBlock_;
}

Status GameFileConverter::Ended() const {
    if (in_ != nullptr && in_->bad()) return CannotRead(fileName_, SystemReason(errno, "read error"));
    // A stream of unknown size has shown its length: it gets the refusal that length gives.
    if (!size_) {
        if (Status checked = CheckLength(header_, hasHeader_, taken_, fileName_); !checked.ok()) return checked;
    }
    return CannotRead(fileName_, "the file ended early");
}

namespace {

// A read that failed, or fell short of a file that shrank meanwhile.
Status ReadFailure(const TextFile& in, const std::string& name) {
    if (const int error = in.Error(); error != 0) return CannotRead(name, SystemReason(error, "read error"));
    return CannotRead(name, "it changed while it was read");
}

}  // namespace

Status ReadGameTableFile(const std::filesystem::path& file, StringTable& table, std::uint64_t* bytesAfterValueBlock) {
    const std::string name = file.string();
    StringTable read;
    const Status placed = RefuseWhenOutOfMemory(name, [&] {
        TextFile in;
        if (Status opened = in.Open(file, name); !opened.ok()) return opened;
        std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(in.Size(), kHeaderSize)), '\0');
        if (!in.ReadAt(0, head.data(), head.size())) return ReadFailure(in, name);
        const bool hasHeader = head.size() == kHeaderSize;
        const GameTableHeader header = hasHeader ? HeaderOf(head) : GameTableHeader{};
        if (Status checked = CheckLength(header, hasHeader, in.Size(), name); !checked.ok()) return checked;
        if (bytesAfterValueBlock != nullptr)
            *bytesAfterValueBlock = in.Size() - (kHeaderSize + EntryTableSize(header) + BlocksSize(header));
        std::string records(static_cast<std::size_t>(EntryTableSize(header)), '\0');
        if (!in.ReadAt(kHeaderSize, records.data(), records.size())) return ReadFailure(in, name);
        const SlotBounds bounds(header, records);
        if (Status checked = bounds.Check(name); !checked.ok()) return checked;
        // The blocks are read straight into the table's bytes, where the texts then lie.
        read.PrepareForPlacing(header.entryCount, static_cast<std::size_t>(BlocksSize(header)));
        const std::span<char> blocks = read.PlacingBytes();
        const std::uint64_t blocksStart = kHeaderSize + records.size();
        const std::size_t parts = PartsFor(header.entryCount);
        InParts(parts, [&](std::size_t part) {
            const std::size_t from = blocks.size() * part / parts;
            const std::size_t to = blocks.size() * (part + 1) / parts;
            in.ReadAt(blocksStart + from, blocks.data() + from, to - from);
        });
        if (in.Shrank()) return ReadFailure(in, name);
        const std::string_view bytes(blocks.data(), blocks.size());
        bool idsEndAtLastNul = false;
        if (Status checked = CheckTextsOf(bytes, bounds, name, idsEndAtLastNul); !checked.ok()) return checked;
        if (PlaceEntries(bytes, bounds, idsEndAtLastNul, read, true)) return Status::Ok();
        // A text longer than a placed one can be: the file is read again as a stream.
        read = StringTable();
        GameFileConverter converter;
        if (Status opened = converter.Open(file); !opened.ok()) return opened;
        return converter.ReadEntries(read);
    });
    if (!placed.ok()) return placed;
    table.ReplaceRows(std::move(read));
    return Status::Ok();
}

}  // namespace murvo
