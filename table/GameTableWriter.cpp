// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a table as a canonical game file, and the checks that keep out what would not read
// back.
#include <string>

#include "AtomicFile.h"
#include "BufferedOutput.h"
#include "FileMessages.h"
#include "GameTableFile.h"
#include "GameTableLayout.h"

namespace murvo {

using game_layout::kHeaderSize;
using game_layout::kMaxBlockSize;
using game_layout::kRecordSize;

// The lengths passed on leave out the ending NUL; the overload that takes them adds one byte for
// each text.
std::string GameRowCheck::Next(std::string_view id, std::string_view value) {
    return Next(id.size(), value.size(), game_layout::IdProblem(id), game_layout::ValueProblem(value));
}

// Runs after this row's lengths have been added to the block sizes, so the sizes here include the
// row. When several reasons apply, a forbidden byte is named before a full block, and the ID
// before the Value.
std::string GameRowCheck::Problem(bool idBlockWasFull, bool valueBlockWasFull, const char* idProblem,
                                  const char* valueProblem) const {
    if (idProblem != nullptr) return std::string("its ID holds ") + idProblem;
    if (valueProblem != nullptr) return std::string("its Value holds ") + valueProblem;
    // Only the row that crosses the limit is blamed. With 4294967290 bytes before it, an ID of 5
    // bytes plus its NUL makes 4294967296, one past the maximum; for the next row the block was
    // already full, and this test stays quiet.
    if (!idBlockWasFull && idBlockSize_ > kMaxBlockSize)
        return "it takes the ID block past 4 GiB, the most a game file can hold";
    if (!valueBlockWasFull && valueBlockSize_ > kMaxBlockSize)
        return "it takes the Value block past 4 GiB, the most a game file can hold";
    // Reached when the only trouble is a block that an earlier row overfilled, so this row counts
    // as having no problem of its own.
    return {};
}

int FirstUnwritableGameRow(const StringTable& table, std::uint32_t count, std::string* why) {
    // The check adds up block sizes from row to row, so one object must see the rows in order,
    // starting at row 0.
    GameRowCheck check;
    for (std::uint32_t row = 0; row < count; ++row) {
        const auto r = static_cast<int>(row);
        std::string problem =
            check.Next(table.PeekItemText(r, StringTable::kIdColumn), table.PeekItemText(r, StringTable::kValueColumn));
        if (problem.empty()) continue;
        if (why != nullptr) *why = std::move(problem);
        return r;
    }
    return -1;
}

Status RefuseUnwritableGameRow(const std::string& fileName, std::size_t row, std::string_view id,
                               const std::string& why) {
    // The message says that nothing was written, so a caller must refuse before its first byte
    // goes out, as WriteGameTable does.
    return CannotWrite(fileName + " as a game file", EntryName(row, id) + ": " + why + ". Nothing was written");
}

Status WriteGameTable(std::ostream& out, const StringTable& table, std::uint32_t count, const std::string& fileName) {
    std::string why;
    // This comes before any output and also guards the arithmetic below: once it passes, each
    // block fits in 32 bits, so neither the sizes nor the offsets can wrap.
    const int unwritable = FirstUnwritableGameRow(table, count, &why);
    if (unwritable >= 0)
        return RefuseUnwritableGameRow(fileName, static_cast<std::size_t>(unwritable),
                                       table.PeekItemText(unwritable, StringTable::kIdColumn), why);

    const auto text = [&](std::uint32_t row, int column) { return table.PeekItemText(static_cast<int>(row), column); };
    std::uint32_t idBlockSize = 0;
    std::uint32_t valueBlockSize = 0;
    for (std::uint32_t row = 0; row < count; ++row) {
        idBlockSize += static_cast<std::uint32_t>(text(row, StringTable::kIdColumn).size() + 1);
        valueBlockSize += static_cast<std::uint32_t>(text(row, StringTable::kValueColumn).size() + 1);
    }
    // The total is summed in 64 bits, since two blocks may each come near 4 GiB. The rows "A"/"x"
    // and "BC"/"" give 12 + 16 + 5 + 3 = 36 bytes.
    BufferedOutput file(out, kHeaderSize + kRecordSize * count + std::uint64_t{idBlockSize} + valueBlockSize);
    file.AppendWord(count);
    file.AppendWord(idBlockSize);
    file.AppendWord(valueBlockSize);
    std::uint32_t idOffset = 0;
    std::uint32_t valueOffset = 0;
    for (std::uint32_t row = 0; row < count; ++row) {
        // The offsets are written before this row's lengths are added, so they point at the start
        // of its slots: 0 and 0 for the first row, 2 and 2 after a row "A"/"x".
        file.AppendWord(idOffset);
        file.AppendWord(valueOffset);
        idOffset += static_cast<std::uint32_t>(text(row, StringTable::kIdColumn).size() + 1);
        valueOffset += static_cast<std::uint32_t>(text(row, StringTable::kValueColumn).size() + 1);
    }
    // All IDs go out before the first Value, in the row order used for the offsets. An empty text
    // still takes one byte, its NUL, which the + 1 above counted.
    for (int column : {StringTable::kIdColumn, StringTable::kValueColumn})
        for (std::uint32_t row = 0; row < count; ++row) file.AppendNulTerminated(text(row, column));
    return file.Finish() ? Status::Ok() : CannotWrite(fileName, "write error");
}

Status WriteGameTableFile(const std::filesystem::path& file, const StringTable& table, std::uint32_t count) {
    return WriteFileAtomically(file,
                               [&](std::ostream& out) { return WriteGameTable(out, table, count, file.string()); });
}

}  // namespace murvo
