#include "LinePairFile.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "AtomicFile.h"
#include "BufferedOutput.h"
#include "FileMessages.h"

namespace murvo {

namespace {

std::uint32_t CountCarriageReturns(std::string_view bytes) {
    const std::size_t count = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\r'));
    // Past four thousand million lines the count stops rather than wraps.
    return static_cast<std::uint32_t>(std::min<std::size_t>(count, std::numeric_limits<std::uint32_t>::max()));
}

// Where `byte` next occurs in `bytes` from `from` on, or bytes.size().
std::size_t Find(const std::string& bytes, std::size_t from, char byte) {
    const void* found = std::memchr(bytes.data() + from, byte, bytes.size() - from);
    return found == nullptr ? bytes.size() : static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
}

bool Holds(std::string_view text, char byte) { return std::memchr(text.data(), byte, text.size()) != nullptr; }

// Why row `row` cannot be a line pair, or nullptr.
const char* LinePairProblem(const StringTable& table, int row) {
    const std::string_view id = table.PeekItemText(row, StringTable::kIdColumn);
    if (Holds(id, '\r')) return "its ID holds a CR byte";
    if (Holds(id, '\n')) return "its ID holds a line feed";
    if (Holds(table.PeekItemText(row, StringTable::kValueColumn), '\r')) return "its Value holds a CR byte";
    return nullptr;
}

}  // namespace

LinePairReader::LinePairReader(std::string bytes) : bytes_(std::move(bytes)), crCount_(CountCarriageReturns(bytes_)) {}

std::string_view LinePairReader::NextId() {
    if (pos_ >= bytes_.size()) return {};
    const std::size_t start = pos_;
    const std::size_t lineFeed = Find(bytes_, start, '\n');
    pos_ = std::min(lineFeed + 1, bytes_.size());
    // The line ends at its LF (or at the end of the file); a CR just before that belongs to
    // the line end, not to the ID.
    std::size_t end = lineFeed;
    if (end > start && bytes_[end - 1] == '\r') --end;
    return std::string_view(bytes_).substr(start, end - start);
}

std::string_view LinePairReader::NextValue() {
    if (pos_ >= bytes_.size()) return {};
    const std::size_t start = pos_;
    const std::size_t carriageReturn = Find(bytes_, start, '\r');
    // The byte after the CR is its LF.
    pos_ = std::min(carriageReturn + 2, bytes_.size());
    return std::string_view(bytes_).substr(start, carriageReturn - start);
}

Status CheckLinePairText(const LinePairReader& reader, const std::string& fileName) {
    if (reader.HasNoCarriageReturn())
        return Status::Fail(fileName + ": no line ends in CR LF; the file's line ends may have been converted.");
    return Status::Ok();
}

int FirstUnwritableLinePairRow(const StringTable& table, std::uint32_t count) {
    for (std::uint32_t row = 0; row < count; ++row)
        if (LinePairProblem(table, static_cast<int>(row)) != nullptr) return static_cast<int>(row);
    return -1;
}

Status WriteLinePairs(std::ostream& out, const StringTable& table, std::uint32_t count, const std::string& fileName) {
    const int unwritable = FirstUnwritableLinePairRow(table, count);
    if (unwritable >= 0)
        return Status::Fail(
            "Cannot write " + fileName + ": " +
            EntryName(static_cast<std::size_t>(unwritable), table.PeekItemText(unwritable, StringTable::kIdColumn)) +
            ": " + LinePairProblem(table, unwritable) + ", which a line-pair text cannot hold. Nothing was written.");

    std::uint64_t size = 0;
    for (int column : {StringTable::kIdColumn, StringTable::kValueColumn})
        for (std::uint32_t row = 0; row < count; ++row)
            size += table.PeekItemText(static_cast<int>(row), column).size() + 2;
    BufferedOutput lines(out, size);
    for (int column : {StringTable::kIdColumn, StringTable::kValueColumn})
        for (std::uint32_t row = 0; row < count; ++row)
            lines.AppendLine(table.PeekItemText(static_cast<int>(row), column));
    if (!lines.Finish()) return Status::Fail("Cannot write " + fileName + ": write error.");
    return Status::Ok();
}

Status WriteLinePairFile(const std::filesystem::path& file, const StringTable& table, std::uint32_t count) {
    return WriteFileAtomically(file,
                               [&](std::ostream& out) { return WriteLinePairs(out, table, count, file.string()); });
}

}  // namespace murvo
