#include "GameTableFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>

#include "AtomicFile.h"
#include "BufferedOutput.h"
#include "Bytes.h"
#include "FileMessages.h"
#include "ReadFile.h"

namespace murvo {

namespace {

constexpr std::uint64_t kHeaderSize = 12;
constexpr std::uint64_t kRecordSize = 8;
constexpr std::uint64_t kMaxBlockSize = std::numeric_limits<std::uint32_t>::max();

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

// Checks that the file is as long as its header says; `firstBytes` holds its first 12 bytes
// or, in a shorter file, all of them.
Status CheckHeader(std::string_view firstBytes, std::uint64_t fileSize, const std::string& fileName,
                   GameTableHeader& header) {
    if (fileSize < kHeaderSize)
        return Refuse(fileName, "it has " + std::to_string(fileSize) + " bytes, fewer than the 12 of a header");
    header = {WordAt(firstBytes.data()), WordAt(firstBytes.data() + 4), WordAt(firstBytes.data() + 8)};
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

// The text of a Value slot: every byte but its terminator; an empty slot is an empty Value.
std::string_view ValueTextOf(std::string_view slot) { return slot.empty() ? slot : slot.substr(0, slot.size() - 1); }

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

// Hands out the slots of the two blocks of a file held in memory, one after another.
class MemorySlots {
public:
    MemorySlots(std::string_view blocks, std::size_t idBlockSize)
        : blocks_(blocks),
          idBlockSize_(idBlockSize),
          idBreaks_(LineBreaks::In(blocks.substr(0, idBlockSize))),
          valueBreaks_(LineBreaks::In(blocks.substr(idBlockSize))) {}
    bool Next(std::uint32_t length, std::string_view& slot) {
        slot = blocks_.substr(position_, length);
        position_ += length;
        return true;
    }
    // Which line breaks the block that the last slot came from may hold.
    LineBreaks Breaks() const { return position_ <= idBlockSize_ ? idBreaks_ : valueBreaks_; }

private:
    std::string_view blocks_;
    std::size_t idBlockSize_;
    LineBreaks idBreaks_;
    LineBreaks valueBreaks_;
    std::size_t position_ = 0;
};

// The same from a stream, through one reused buffer, so that a large file costs no more
// memory than its largest slot.
class StreamSlots {
public:
    // `blocksSize` bounds what will be read, so that a small file takes a small buffer.
    StreamSlots(std::istream& in, std::uint64_t blocksSize)
        : in_(in),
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
    LineBreaks Breaks() const { return breaks_; }

private:
    static constexpr std::size_t kBufferSize = 1 << 18;

    bool Fill(std::size_t length) {
        const std::size_t kept = end_ - begin_;
        if (length > capacity_) {
            // A slot larger than the buffer is gathered on its own.
            large_.assign(buffer_.get() + begin_, kept);
            large_.resize(length);
            in_.read(large_.data() + kept, static_cast<std::streamsize>(length - kept));
            begin_ = end_ = 0;
            breaks_ = LineBreaks::In(large_);
            return static_cast<std::size_t>(in_.gcount()) == length - kept;
        }
        std::memmove(buffer_.get(), buffer_.get() + begin_, kept);
        begin_ = 0;
        end_ = kept;
        in_.read(buffer_.get() + end_, static_cast<std::streamsize>(capacity_ - end_));
        end_ += static_cast<std::size_t>(in_.gcount());
        breaks_ = LineBreaks::In(std::string_view(buffer_.get(), end_));
        return end_ >= length;
    }

    std::istream& in_;
    std::size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::string large_;
    LineBreaks breaks_;
};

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
        if (column == kIds) {
            const std::string_view id = IdTextOf(slot);
            if (breaks.carriageReturn && Holds(id, '\r')) return RefuseText(fileName, kIds, k, "a CR byte");
            if (breaks.lineFeed && Holds(id, '\n')) return RefuseText(fileName, kIds, k, "a line feed");
            onText(k, id);
        } else {
            const std::string_view value = ValueTextOf(slot);
            if (breaks.carriageReturn && Holds(value, '\r')) return RefuseText(fileName, kValues, k, "a CR byte");
            onText(k, value);
        }
    }
    return Status::Ok();
}

// Every ID line, then every Value line, each ended by CR LF.
template <class Slots, class Ended>
Status WriteLines(const SlotBounds& bounds, Slots& slots, const std::string& fileName, const Ended& ended,
                  std::ostream& out, const std::string& outName) {
    // Each text is at most its slot, and each line adds its CR LF.
    const std::uint64_t blocksSize = std::uint64_t{bounds.BlockSize(kIds)} + bounds.BlockSize(kValues);
    BufferedOutput lines(out, blocksSize + 4 * std::uint64_t{bounds.Count()});
    const auto line = [&](std::uint32_t, std::string_view text) { lines.AppendLine(text); };
    for (Column column : {kIds, kValues})
        if (Status walked = WalkColumn(bounds, column, slots, fileName, ended, line); !walked.ok()) return walked;
    return lines.Finish() ? Status::Ok() : CannotWrite(outName, "write error");
}

void IgnoreText(std::uint32_t, std::string_view) {}

// A whole game file held in memory, checked through before anything is visited or written.
class MemoryGameFile {
public:
    MemoryGameFile(std::string_view bytes, const std::string& fileName)
        : bytes_(bytes), fileName_(fileName), bounds_({}, {}) {}

    Status Parse(GameTableHeader* header) {
        if (Status checked = CheckHeader(bytes_, bytes_.size(), fileName_, header_); !checked.ok()) {
            if (header != nullptr && bytes_.size() >= kHeaderSize) *header = header_;
            return checked;
        }
        if (header != nullptr) *header = header_;
        const std::size_t tableSize = static_cast<std::size_t>(EntryTableSize(header_));
        bounds_ = SlotBounds(header_, bytes_.substr(kHeaderSize, tableSize));
        blocks_ = bytes_.substr(kHeaderSize + tableSize,
                                std::size_t{header_.idBlockSize} + std::size_t{header_.valueBlockSize});
        if (Status offsets = bounds_.Check(fileName_); !offsets.ok()) return offsets;
        return CheckTexts();
    }

    const SlotBounds& Bounds() const { return bounds_; }
    MemorySlots Slots() const { return MemorySlots(blocks_, header_.idBlockSize); }
    std::string_view Slot(Column column, std::uint32_t k) const {
        const std::size_t blockStart = column == kIds ? 0 : header_.idBlockSize;
        const std::uint32_t start = bounds_.Start(column, k);
        return blocks_.substr(blockStart + start, bounds_.End(column, k) - start);
    }

private:
    Status CheckTexts() const {
        MemorySlots slots = Slots();
        for (Column column : {kIds, kValues})
            if (Status walked = WalkColumn(bounds_, column, slots, fileName_, Status::Ok, IgnoreText); !walked.ok())
                return walked;
        return Status::Ok();
    }

    std::string_view bytes_;
    const std::string& fileName_;
    GameTableHeader header_;
    SlotBounds bounds_;
    std::string_view blocks_;
};

}  // namespace

Status ReadGameTable(std::string_view bytes, const std::string& fileName, const GameEntryVisitor& visit,
                     GameTableHeader* header) {
    MemoryGameFile file(bytes, fileName);
    if (Status parsed = file.Parse(header); !parsed.ok()) return parsed;
    for (std::uint32_t k = 0; k < file.Bounds().Count(); ++k)
        visit(k, IdTextOf(file.Slot(kIds, k)), ValueTextOf(file.Slot(kValues, k)));
    return Status::Ok();
}

Status WriteGameTableAsLinePairs(std::string_view gameBytes, const std::string& gameFileName, std::ostream& out,
                                 const std::string& outName, GameTableHeader* header) {
    MemoryGameFile file(gameBytes, gameFileName);
    if (Status parsed = file.Parse(header); !parsed.ok()) return parsed;
    MemorySlots slots = file.Slots();
    return WriteLines(file.Bounds(), slots, gameFileName, Status::Ok, out, outName);
}

Status GameFileConverter::Open(const std::filesystem::path& file) {
    if (Status opened = OpenForReading(file, file_); !opened.ok()) return opened;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) return CannotRead(file.string(), error.message());
    return Open(file_, size, file.string());
}

Status GameFileConverter::Open(std::istream& in, std::uint64_t size, const std::string& fileName) {
    in_ = &in;
    fileName_ = fileName;
    // The header and the entry table, whose size the header has been checked against.
    records_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, kHeaderSize)));
    if (!ReadFully(records_.data(), records_.size())) return Ended();
    if (Status checked = CheckHeader(records_, size, fileName_, header_); !checked.ok()) return checked;
    records_.resize(static_cast<std::size_t>(EntryTableSize(header_)));
    if (!ReadFully(records_.data(), records_.size())) return Ended();
    return SlotBounds(header_, records_).Check(fileName_);
}

Status GameFileConverter::WriteLinePairs(std::ostream& out, const std::string& outName) {
    StreamSlots slots(*in_, std::uint64_t{header_.idBlockSize} + header_.valueBlockSize);
    return WriteLines(
        SlotBounds(header_, records_), slots, fileName_, [this] { return Ended(); }, out, outName);
}

bool GameFileConverter::ReadFully(char* bytes, std::size_t count) {
    errno = 0;
    in_->read(bytes, static_cast<std::streamsize>(count));
    return static_cast<std::size_t>(in_->gcount()) == count;
}

Status GameFileConverter::Ended() const {
    const std::string reason = in_->bad() ? SystemReason(errno, "read error") : "the file ended early";
    return CannotRead(fileName_, reason);
}

int FirstUnwritableGameRow(const StringTable& table, std::uint32_t count, std::string* why) {
    std::uint64_t idBlockSize = 0;
    std::uint64_t valueBlockSize = 0;
    const auto refuse = [&](std::uint32_t row, const char* reason) {
        if (why != nullptr) *why = reason;
        return static_cast<int>(row);
    };
    for (std::uint32_t row = 0; row < count; ++row) {
        const std::string_view id = table.PeekItemText(static_cast<int>(row), StringTable::kIdColumn);
        if (Holds(id, '\0')) return refuse(row, "holds a NUL byte, which would end the ID early in a game file");
        idBlockSize += id.size() + 1;
        valueBlockSize += table.PeekItemText(static_cast<int>(row), StringTable::kValueColumn).size() + 1;
        if (idBlockSize > kMaxBlockSize)
            return refuse(row, "takes the ID block past 4 GiB, the most a game file can hold");
        if (valueBlockSize > kMaxBlockSize)
            return refuse(row, "takes the Value block past 4 GiB, the most a game file can hold");
    }
    return -1;
}

Status WriteGameTable(std::ostream& out, const StringTable& table, std::uint32_t count, const std::string& fileName) {
    std::string why;
    const int unwritable = FirstUnwritableGameRow(table, count, &why);
    if (unwritable >= 0)
        return CannotWrite(
            fileName + " as a game file",
            EntryName(static_cast<std::size_t>(unwritable), table.PeekItemText(unwritable, StringTable::kIdColumn)) +
                " " + why + ". Nothing was written");

    const auto text = [&](std::uint32_t row, int column) { return table.PeekItemText(static_cast<int>(row), column); };
    std::uint32_t idBlockSize = 0;
    std::uint32_t valueBlockSize = 0;
    for (std::uint32_t row = 0; row < count; ++row) {
        idBlockSize += static_cast<std::uint32_t>(text(row, StringTable::kIdColumn).size() + 1);
        valueBlockSize += static_cast<std::uint32_t>(text(row, StringTable::kValueColumn).size() + 1);
    }
    BufferedOutput file(out, kHeaderSize + kRecordSize * count + std::uint64_t{idBlockSize} + valueBlockSize);
    file.AppendWord(count);
    file.AppendWord(idBlockSize);
    file.AppendWord(valueBlockSize);
    std::uint32_t idOffset = 0;
    std::uint32_t valueOffset = 0;
    for (std::uint32_t row = 0; row < count; ++row) {
        file.AppendWord(idOffset);
        file.AppendWord(valueOffset);
        idOffset += static_cast<std::uint32_t>(text(row, StringTable::kIdColumn).size() + 1);
        valueOffset += static_cast<std::uint32_t>(text(row, StringTable::kValueColumn).size() + 1);
    }
    const std::string_view nul("\0", 1);
    for (int column : {StringTable::kIdColumn, StringTable::kValueColumn}) {
        for (std::uint32_t row = 0; row < count; ++row) {
            file.Append(text(row, column));
            file.Append(nul);
        }
    }
    return file.Finish() ? Status::Ok() : CannotWrite(fileName, "write error");
}

Status WriteGameTableFile(const std::filesystem::path& file, const StringTable& table, std::uint32_t count) {
    return WriteFileAtomically(file,
                               [&](std::ostream& out) { return WriteGameTable(out, table, count, file.string()); });
}

}  // namespace murvo
