#include "GameTableFile.h"

#include <cstring>
#include <limits>

#include "AtomicFile.h"
#include "BufferedOutput.h"
#include "FileMessages.h"

namespace murvo {

namespace {

constexpr std::uint64_t kHeaderSize = 12;
constexpr std::uint64_t kRecordSize = 8;
constexpr std::uint64_t kMaxBlockSize = std::numeric_limits<std::uint32_t>::max();

std::uint32_t WordAt(std::string_view bytes, std::uint64_t at) {
    const auto byte = [&](std::uint64_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
    return byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24;
}

bool Holds(std::string_view text, char byte) { return std::memchr(text.data(), byte, text.size()) != nullptr; }

enum Column { kIds = 0, kValues = 1 };
const char* ColumnName(Column column) { return column == kIds ? "ID" : "Value"; }

// The slots of a game file held in memory, found from its entry table without copying it:
// slot k of a column runs from record k's offset (0 for the first record, whose offsets are
// ignored) to record k + 1's offset, the last one to its block's size.
class GameFileLayout {
public:
    GameFileLayout(std::string_view bytes, const std::string& fileName) : bytes_(bytes), fileName_(fileName) {}

    // Checks everything the slots depend on; afterwards every slot lies inside the file.
    Status Parse(GameTableHeader* header) {
        if (bytes_.size() < kHeaderSize)
            return Refuse("it has " + std::to_string(bytes_.size()) + " bytes, fewer than the 12 of a header");
        header_ = {WordAt(bytes_, 0), WordAt(bytes_, 4), WordAt(bytes_, 8)};
        if (header != nullptr) *header = header_;

        // 64-bit sums: no entry count or block size can wrap them.
        const std::uint64_t tableEnd = kHeaderSize + kRecordSize * header_.entryCount;
        if (tableEnd > bytes_.size())
            return Refuse("its header announces " + std::to_string(header_.entryCount) +
                          " entries, whose entry table ends at byte " + std::to_string(tableEnd) +
                          ", but the file has only " + std::to_string(bytes_.size()) + " bytes");
        const std::uint64_t fileEnd = tableEnd + header_.idBlockSize + header_.valueBlockSize;
        if (fileEnd > bytes_.size())
            return Refuse("its header says the file holds " + std::to_string(fileEnd) + " bytes, but it has only " +
                          std::to_string(bytes_.size()));
        records_ = bytes_.substr(kHeaderSize, static_cast<std::size_t>(tableEnd - kHeaderSize));
        blocks_[kIds] = bytes_.substr(static_cast<std::size_t>(tableEnd), header_.idBlockSize);
        blocks_[kValues] = bytes_.substr(static_cast<std::size_t>(tableEnd + header_.idBlockSize), header_.valueBlockSize);

        if (Status offsets = CheckOffsets(kIds); !offsets.ok()) return offsets;
        if (Status offsets = CheckOffsets(kValues); !offsets.ok()) return offsets;
        return CheckTexts();
    }

    std::uint32_t Count() const { return header_.entryCount; }

    // The bytes before the slot's first NUL; a slot without NUL is all ID.
    std::string_view IdText(std::uint32_t k) const {
        const std::string_view slot = Slot(kIds, k);
        const void* nul = std::memchr(slot.data(), '\0', slot.size());
        return nul == nullptr ? slot : slot.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - slot.data()));
    }
    // Every byte of the slot but its terminator; an empty slot is an empty Value.
    std::string_view ValueText(std::uint32_t k) const {
        const std::string_view slot = Slot(kValues, k);
        return slot.empty() ? slot : slot.substr(0, slot.size() - 1);
    }

private:
    std::uint32_t Offset(Column column, std::uint32_t k) const {
        return WordAt(records_, kRecordSize * k + 4 * static_cast<std::uint64_t>(column));
    }
    std::uint32_t SlotStart(Column column, std::uint32_t k) const { return k == 0 ? 0 : Offset(column, k); }
    std::uint32_t SlotEnd(Column column, std::uint32_t k) const {
        return k + 1 == Count() ? static_cast<std::uint32_t>(blocks_[column].size()) : Offset(column, k + 1);
    }
    std::string_view Slot(Column column, std::uint32_t k) const {
        const std::uint32_t start = SlotStart(column, k);
        return blocks_[column].substr(start, SlotEnd(column, k) - start);
    }

    Status CheckOffsets(Column column) const {
        const std::uint64_t blockSize = blocks_[column].size();
        for (std::uint32_t k = 1; k < Count(); ++k) {
            const std::uint32_t offset = Offset(column, k);
            const std::uint32_t previous = SlotStart(column, k - 1);
            if (offset < previous)
                return Refuse("the " + std::string(ColumnName(column)) + " offset of entry " + std::to_string(k + 1) +
                              " (" + std::to_string(offset) + ") is smaller than that of entry " + std::to_string(k) +
                              " (" + std::to_string(previous) + ")");
            if (offset > blockSize)
                return Refuse("the " + std::string(ColumnName(column)) + " offset of entry " + std::to_string(k + 1) +
                              " (" + std::to_string(offset) + ") lies past the end of the " + ColumnName(column) +
                              " block (" + std::to_string(blockSize) + " bytes)");
        }
        return Status::Ok();
    }

    // Texts that the line-pair form, and so the editor, cannot hold.
    Status CheckTexts() const {
        for (std::uint32_t k = 0; k < Count(); ++k) {
            const std::string_view id = IdText(k);
            if (Holds(id, '\r')) return RefuseText(k, "ID", "a CR byte");
            if (Holds(id, '\n')) return RefuseText(k, "ID", "a line feed");
            if (Holds(ValueText(k), '\r')) return RefuseText(k, "Value", "a CR byte");
        }
        return Status::Ok();
    }

    Status RefuseText(std::uint32_t k, const char* column, const char* what) const {
        return Refuse("the " + std::string(column) + " of entry " + std::to_string(std::uint64_t{k} + 1) + " holds " +
                      what + ", which would break the lines of its text form");
    }
    Status Refuse(const std::string& problem) const {
        return Status::Fail(fileName_ + " is not a valid game string table file: " + problem + ".");
    }

    std::string_view bytes_;
    const std::string& fileName_;
    GameTableHeader header_;
    std::string_view records_;
    std::string_view blocks_[2];
};

Status StreamFailure(const std::string& name) { return Status::Fail("Cannot write " + name + ": write error."); }

}  // namespace

Status ReadGameTable(std::string_view bytes, const std::string& fileName, const GameEntryVisitor& visit,
                     GameTableHeader* header) {
    GameFileLayout layout(bytes, fileName);
    if (Status parsed = layout.Parse(header); !parsed.ok()) return parsed;
    for (std::uint32_t k = 0; k < layout.Count(); ++k) visit(k, layout.IdText(k), layout.ValueText(k));
    return Status::Ok();
}

Status WriteGameTableAsLinePairs(std::string_view gameBytes, const std::string& gameFileName, std::ostream& out,
                                 const std::string& outName, GameTableHeader* header) {
    GameFileLayout layout(gameBytes, gameFileName);
    if (Status parsed = layout.Parse(header); !parsed.ok()) return parsed;
    BufferedOutput lines(out);
    for (std::uint32_t k = 0; k < layout.Count(); ++k) lines.AppendLine(layout.IdText(k));
    for (std::uint32_t k = 0; k < layout.Count(); ++k) lines.AppendLine(layout.ValueText(k));
    return lines.Finish() ? Status::Ok() : StreamFailure(outName);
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
        if (idBlockSize > kMaxBlockSize) return refuse(row, "takes the ID block past 4 GiB, the most a game file can hold");
        if (valueBlockSize > kMaxBlockSize)
            return refuse(row, "takes the Value block past 4 GiB, the most a game file can hold");
    }
    return -1;
}

Status WriteGameTable(std::ostream& out, const StringTable& table, std::uint32_t count, const std::string& fileName) {
    std::string why;
    const int unwritable = FirstUnwritableGameRow(table, count, &why);
    if (unwritable >= 0)
        return Status::Fail("Cannot write " + fileName + " as a game file: " +
                            EntryName(static_cast<std::size_t>(unwritable),
                                      table.PeekItemText(unwritable, StringTable::kIdColumn)) +
                            " " + why + ". Nothing was written.");

    const auto text = [&](std::uint32_t row, int column) { return table.PeekItemText(static_cast<int>(row), column); };
    BufferedOutput file(out);
    std::uint32_t idBlockSize = 0;
    std::uint32_t valueBlockSize = 0;
    for (std::uint32_t row = 0; row < count; ++row) {
        idBlockSize += static_cast<std::uint32_t>(text(row, StringTable::kIdColumn).size() + 1);
        valueBlockSize += static_cast<std::uint32_t>(text(row, StringTable::kValueColumn).size() + 1);
    }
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
    return file.Finish() ? Status::Ok() : StreamFailure(fileName);
}

Status WriteGameTableFile(const std::filesystem::path& file, const StringTable& table, std::uint32_t count) {
    return WriteFileAtomically(file, [&](std::ostream& out) { return WriteGameTable(out, table, count, file.string()); });
}

}  // namespace murvo
