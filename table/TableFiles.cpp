// SPDX-License-Identifier: GPL-3.0-or-later
#include "TableFiles.h"

#include <climits>
#include <new>
#include <string>

#include "FileHandling.h"
#include "FileMessages.h"
#include "GameTableFile.h"
#include "LinePairFile.h"
#include "LinePairLoader.h"
#include "ReadFile.h"

namespace murvo {

namespace {

// Opens the game file of `input` for its entries as they lie in memory: a regular file is
// mapped into `map`; one that is not, or cannot be mapped, is read as a stream, whose refusal
// then names the reason.
Status OpenGameFile(const TableInput& input, std::optional<MappedFile>& map, GameFileConverter& converter) {
    if (input.stream != nullptr) return converter.Open(*input.stream, std::nullopt, input.name);
    std::error_code error;
    if (std::filesystem::is_regular_file(input.file, error) && map.emplace().Map(input.file, input.name).ok()) {
        const Status opened = converter.Open(map->Bytes(), input.name);
        if (map->Shrank()) return ChangedWhileRead(input.name);
        return opened;
    }
    map.reset();
    return converter.Open(input.file);
}

// Reads the game file of `input` in place of `table`'s rows, and its bytes after the Value
// block into `notes`. A regular file is read by offset straight into the table; a stream, or a
// file that is not regular, as it comes.
Status ReadGameEntries(const TableInput& input, StringTable& table, TableReadNotes* notes) {
    std::uint64_t* after = notes != nullptr ? &notes->bytesAfterValueBlock : nullptr;
    std::error_code error;
    if (input.stream == nullptr && std::filesystem::is_regular_file(input.file, error))
        return ReadGameTableFile(input.file, table, after);
    GameFileConverter converter;
    const Status opened =
        input.stream != nullptr ? converter.Open(*input.stream, std::nullopt, input.name) : converter.Open(input.file);
    if (!opened.ok()) return opened;
    StringTable read;
    if (Status entries = converter.ReadEntries(read); !entries.ok()) return entries;
    if (after != nullptr) *after = converter.BytesAfterValueBlock();
    table.ReplaceRows(std::move(read));
    return Status::Ok();
}

Status ReadText(const TableInput& input, StringTable& table, TableReadNotes* notes) {
    std::string bytes;
    const Status read =
        input.stream != nullptr ? ReadWholeStream(*input.stream, input.name, bytes) : ReadWholeFile(input.file, bytes);
    if (!read.ok()) return read;
    bool linesLeftOut = false;
    const Status loaded = LoadLinePairs(std::move(bytes), input.name, table, &linesLeftOut);
    if (loaded.ok() && notes != nullptr) notes->linesLeftOut = linesLeftOut;
    return loaded;
}

}  // namespace

Status LoadTable(const TableInput& input, FileFormat format, StringTable& table, TableReadNotes* notes) {
    if (notes != nullptr) *notes = {};
    if (format == FileFormat::kText) return ReadText(input, table, notes);
    return ReadGameEntries(input, table, notes);
}

Status LoadTable(const TableInput& input, FileFormat format, ReadOnlyTable& table, TableReadNotes* notes) {
    if (notes != nullptr) *notes = {};
    table.name_ = input.name;
    if (format == FileFormat::kText) return ReadText(input, table.rows_, notes);
    if (Status opened = OpenGameFile(input, table.map_, table.converter_); !opened.ok()) return opened;
    if (!table.map_) {
        const Status read = table.converter_.ReadEntries(table.rows_);
        if (read.ok() && notes != nullptr) notes->bytesAfterValueBlock = table.converter_.BytesAfterValueBlock();
        return read;
    }
    if (table.converter_.Header().entryCount > static_cast<std::uint32_t>(INT_MAX))
        return CannotRead(input.name, "it holds more entries than a table can");
    table.inPlace_ = table.converter_.TextsInPlace();
    if (notes != nullptr) notes->bytesAfterValueBlock = table.converter_.BytesAfterValueBlock();
    // Open read every text to check it: what reads the table next brings in only what it reads.
    table.map_->DropPages();
    return Status::Ok();
}

Status ReadOnlyTable::HoldRows() {
    if (!map_) return Status::Ok();
    if (Status read = converter_.ReadEntries(rows_); !read.ok()) return read;
    if (Status whole = StillWhole(); !whole.ok()) return whole;
    inPlace_ = {};
    map_.reset();
    return Status::Ok();
}

Status ReadOnlyTable::StillWhole() const { return map_ && map_->Shrank() ? ChangedWhileRead(name_) : Status::Ok(); }

Status SaveTable(const std::filesystem::path& file, FileFormat format, const StringTable& table) {
    const auto count = static_cast<std::uint32_t>(table.GetItemCount());
    return format == FileFormat::kGame ? WriteGameTableFile(file, table, count) : WriteLinePairFile(file, table, count);
}

Status LoadChosenTable(const std::string& file, StringTable& table, bool* linesLeftOut) {
    if (Status refused = RefuseSpecialSource(file); !refused.ok()) return refused;
    try {
        TableReadNotes notes;
        const Status loaded = LoadTable(file, FileFormatOfName(file).value_or(FileFormat::kText), table, &notes);
        if (linesLeftOut != nullptr) *linesLeftOut = notes.linesLeftOut;
        return loaded;
    } catch (const std::bad_alloc&) {
        return Status::Fail(NotEnoughMemoryMessage("load", file));
    }
}

}  // namespace murvo
