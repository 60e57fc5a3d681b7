// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinePairFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

#include "AtomicFile.h"
#include "BufferedOutput.h"
#include "Bytes.h"
#include "FileMessages.h"
#include "ReadFile.h"

namespace murvo {

namespace {

// Past four thousand million lines the count stops rather than wraps.
std::uint32_t AddCarriageReturns(std::uint32_t count, std::string_view bytes) {
    // The count is added in 64 bits, so the sum can pass the 32-bit limit before it is brought
    // back to it.
    const std::uint64_t found = CountOf(bytes, '\r');
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(count + found, std::numeric_limits<std::uint32_t>::max()));
}

const char* RowProblem(const StringTable& table, int row) {
    return LinePairProblem(table.PeekItemText(row, StringTable::kIdColumn),
                           table.PeekItemText(row, StringTable::kValueColumn));
}

}  // namespace

const char* LinePairProblem(std::string_view id, std::string_view value) {
    if (Holds(id, '\r')) return "its ID holds a CR byte";
    if (Holds(id, '\n')) return "its ID holds a line feed";
    // A line feed in a Value is let through, because NextValue ends a Value at its CR, whereas
    // NextId ends an ID at its LF.
    if (Holds(value, '\r')) return "its Value holds a CR byte";
    return nullptr;
}

LinePairReader::LinePairReader(std::string bytes) { Hold(std::move(bytes)); }

void LinePairReader::Hold(std::string bytes) {
    bytes_ = std::move(bytes);
    pos_ = 0;
    end_ = size_ = bytes_.size();
    crCount_ = AddCarriageReturns(0, bytes_);
    // With the whole text in the buffer, this keeps Find and Exhausted from calling ReadMore,
    // which would read from file_.
    more_ = false;
}

Status LinePairReader::Open(const std::filesystem::path& file, std::size_t blockSize,
                            const CountObserver& counted) try {
    fileName_ = file.string();
    if (Status opened = OpenForReading(file, file_); !opened.ok()) return opened;
    // A reader may be opened again, so a failure from an earlier file must not linger.
    readStatus_ = Status::Ok();
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        std::string bytes;
        if (Status read = ReadWholeStream(file_, fileName_, bytes); !read.ok()) return read;
        Hold(std::move(bytes));
        return Status::Ok();
    }
    // At least one byte: reading zero bytes at a time would never reach the end of the file, and
    // doubling an empty buffer in ReadMore would leave it empty.
    bytes_.assign(std::max<std::size_t>(blockSize, 1), '\0');
    crCount_ = 0;
    size_ = 0;
    errno = 0;
    while (file_) {
        file_.read(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
        // The last read usually comes up short and puts the stream in a failed state, yet its
        // bytes still count, so they are added before the loop tests the stream again. A file of
        // 10 bytes read 4 at a time gives 4, 4 and 2.
        const auto read = static_cast<std::size_t>(file_.gcount());
        crCount_ = AddCarriageReturns(crCount_, std::string_view(bytes_.data(), read));
        size_ += read;
        if (counted) counted(size_);
    }
    // Reaching the end also sets the fail bit, so only the bad bit tells of a real read error.
    if (file_.bad()) return ReadFailed(fileName_);
    // The lines are read from the start again, as the Next calls ask for them.
    file_.clear();
    file_.seekg(0);
    if (!file_) return ReadFailed(fileName_);
    // Drops what the counting pass left in the buffer, whose size stays as room for ReadMore to
    // fill.
    pos_ = end_ = 0;
    more_ = true;
    return Status::Ok();
} catch (const std::bad_alloc&) {
    return Status::Fail(NotEnoughMemoryMessage("load", fileName_));
}

// Moves the unread bytes to the front of the buffer, so texts handed out earlier and positions in
// the buffer no longer hold afterwards; only distances from pos_ do.
void LinePairReader::ReadMore() {
    const std::size_t kept = end_ - pos_;
    std::memmove(bytes_.data(), bytes_.data() + pos_, kept);
    pos_ = 0;
    end_ = kept;
    // A line longer than the buffer makes it grow; without the memory for it, the texts end.
    if (end_ == bytes_.size()) {
        try {
            // Each call doubles the buffer at most once, and Find calls again while the line goes
            // on. A line of 700000 bytes takes the default 262144 to 524288, then to 1048576.
            bytes_.resize(2 * bytes_.size());
        } catch (const std::bad_alloc&) {
            more_ = false;
            readStatus_ = Status::Fail(NotEnoughMemoryMessage("load", fileName_));
            return;
        }
    }
    errno = 0;
    file_.read(bytes_.data() + end_, static_cast<std::streamsize>(bytes_.size() - end_));
    end_ += static_cast<std::size_t>(file_.gcount());
    // A short read means the file has ended or failed; the bytes it did bring are already in end_.
    // A failure shows only in ReadStatus, since the Next calls return plain texts.
    if (!file_) {
        more_ = false;
        if (file_.bad()) readStatus_ = ReadFailed(fileName_);
    }
}

bool LinePairReader::Exhausted() {
    // One read is enough: with nothing left unread the whole buffer is free, so a read that brings
    // no byte means the end.
    if (pos_ >= end_ && more_) ReadMore();
    return pos_ >= end_;
}

std::size_t LinePairReader::Find(char byte) {
    for (std::size_t searched = 0;;) {
        const void* found = std::memchr(bytes_.data() + pos_ + searched, byte, end_ - pos_ - searched);
        if (found != nullptr) return static_cast<std::size_t>(static_cast<const char*>(found) - bytes_.data());
        if (!more_) return end_;
        // The bytes already searched are skipped on the next turn. The count is taken from pos_,
        // so it still holds after ReadMore has moved them.
        searched = end_ - pos_;
        ReadMore();
    }
}

std::string_view LinePairReader::NextId() {
    if (Exhausted()) return {};
    const std::size_t lineFeed = Find('\n');
    // Taken only after Find, which may have read on and moved the line to the front of the buffer.
    const std::size_t start = pos_;
    // Without a last LF, Find returns end_, and the limit keeps pos_ from passing it. For "AB\r\n"
    // the LF is at 3, the ID is 2 bytes long and pos_ becomes 4.
    pos_ = std::min(lineFeed + 1, end_);
    return std::string_view(bytes_).substr(start, IdLength(bytes_, start, lineFeed));
}

std::string_view LinePairReader::NextValue() {
    if (Exhausted()) return {};
    std::size_t carriageReturn = Find('\r');
    // The byte after the CR is its LF: it is read before the text is handed out, since a read
    // moves the bytes.
    if (carriageReturn + 1 >= end_ && carriageReturn < end_ && more_) {
        // The read changes the CR's index but not its distance from pos_, so the distance is kept
        // and the index made anew.
        const std::size_t offset = carriageReturn - pos_;
        ReadMore();
        carriageReturn = pos_ + offset;
    }
    const std::size_t start = pos_;
    // Steps over the CR and the byte after it, whatever that byte is, but not past the end when
    // the CR comes last or is missing.
    pos_ = std::min(carriageReturn + 2, end_);
    return std::string_view(bytes_).substr(start, carriageReturn - start);
}

bool LinePairReader::LinesLeftOut() { return !Exhausted(); }

Status CheckLinePairText(const LinePairReader& reader, const std::string& fileName) {
    // The other overload asks only whether the size is zero, so 1 stands for any text that has
    // bytes but no CR.
    return CheckLinePairText(reader.HasNoCarriageReturn() ? 1 : 0, 0, fileName);
}

Status CheckLinePairText(std::uint64_t size, std::uint32_t crCount, const std::string& fileName) {
    // An empty file passes, as a text with no entries.
    if (size != 0 && crCount == 0)
        return Status::Fail(fileName + ": no line ends in CR LF; the file's line ends may have been converted.");
    return Status::Ok();
}

int FirstUnwritableLinePairRow(const StringTable& table, std::uint32_t count) {
    for (std::uint32_t row = 0; row < count; ++row)
        if (RowProblem(table, static_cast<int>(row)) != nullptr) return static_cast<int>(row);
    return -1;
}

Status WriteLinePairs(std::ostream& out, const StringTable& table, std::uint32_t count, const std::string& fileName) {
    // Every row is checked before the first byte goes out, so the refusal can say that nothing was
    // written.
    const int unwritable = FirstUnwritableLinePairRow(table, count);
    if (unwritable >= 0)
        return CannotWrite(
            fileName,
            EntryName(static_cast<std::size_t>(unwritable), table.PeekItemText(unwritable, StringTable::kIdColumn)) +
                ": " + RowProblem(table, unwritable) + ", which a line-pair text cannot hold. Nothing was written");

    std::uint64_t size = 0;
    for (int column : {StringTable::kIdColumn, StringTable::kValueColumn})
        for (std::uint32_t row = 0; row < count; ++row)
            size += table.PeekItemText(static_cast<int>(row), column).size() + 2;
    BufferedOutput lines(out, size);
    // The column is the outer loop because LinePairReader takes all IDs first and then as many
    // Values.
    for (int column : {StringTable::kIdColumn, StringTable::kValueColumn})
        for (std::uint32_t row = 0; row < count; ++row)
            lines.AppendLine(table.PeekItemText(static_cast<int>(row), column));
    if (!lines.Finish()) return CannotWrite(fileName, "write error");
    return Status::Ok();
}

Status WriteLinePairFile(const std::filesystem::path& file, const StringTable& table, std::uint32_t count) {
    return WriteFileAtomically(file,
                               [&](std::ostream& out) { return WriteLinePairs(out, table, count, file.string()); });
}

}  // namespace murvo
