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
#include "MappedFile.h"
#include "ReadFile.h"

namespace murvo {

namespace {

// Opens the game file of `input` for its entries. A regular file is mapped into `map` and its
// entries taken from memory, without first copying the file into a buffer; one that is not, or
// cannot be mapped, is read as a stream, whose refusal then names the reason.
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

// Reads the game file of `input` into a fresh `table`, and its bytes after the Value block into
// `notes`.
Status ReadGameEntries(const TableInput& input, StringTable& table, TableReadNotes* notes) {
    std::optional<MappedFile> map;
    GameFileConverter converter;
    if (Status opened = OpenGameFile(input, map, converter); !opened.ok()) return opened;
    const Status read = converter.ReadEntries(table);
    // A file cut short meanwhile reads as zeros past its new end.
    if (map && map->Shrank()) return ChangedWhileRead(input.name);
    if (read.ok() && notes != nullptr) notes->bytesAfterValueBlock = converter.BytesAfterValueBlock();
    return read;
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
    StringTable read;
    if (Status entries = ReadGameEntries(input, read, notes); !entries.ok()) return entries;
    table.ReplaceRows(std::move(read));
    return Status::Ok();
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
