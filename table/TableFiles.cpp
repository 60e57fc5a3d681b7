// SPDX-License-Identifier: GPL-3.0-or-later
#include "TableFiles.h"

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

// Appends the entries of the game file `file` to `table`. A regular file is mapped and its
// entries taken from memory, without first copying the file into a buffer; one that is not,
// or cannot be mapped, is read as a stream, whose refusal then names the reason.
Status ReadGameEntries(const std::filesystem::path& file, StringTable& table) {
    GameFileConverter converter;
    std::error_code error;
    MappedFile map;
    if (std::filesystem::is_regular_file(file, error) && map.Map(file, file.string()).ok()) {
        const Status opened = converter.Open(map.Bytes(), file.string());
        const Status read = opened.ok() ? converter.ReadEntries(table) : opened;
        // A file cut short meanwhile reads as zeros past its new end.
        if (map.Shrank()) return CannotRead(file.string(), "it changed while it was read");
        return read;
    }
    if (Status opened = converter.Open(file); !opened.ok()) return opened;
    return converter.ReadEntries(table);
}

}  // namespace

Status LoadTable(const std::filesystem::path& file, FileFormat format, StringTable& table, bool* linesLeftOut) {
    if (format == FileFormat::kText) {
        std::string bytes;
        if (Status read = ReadWholeFile(file, bytes); !read.ok()) return read;
        return LoadLinePairs(std::move(bytes), file.string(), table, linesLeftOut);
    }
    StringTable read;
    if (Status entries = ReadGameEntries(file, read); !entries.ok()) return entries;
    table.ReplaceRows(std::move(read));
    if (linesLeftOut != nullptr) *linesLeftOut = false;
    return Status::Ok();
}

Status SaveTable(const std::filesystem::path& file, FileFormat format, const StringTable& table) {
    const auto count = static_cast<std::uint32_t>(table.GetItemCount());
    return format == FileFormat::kGame ? WriteGameTableFile(file, table, count) : WriteLinePairFile(file, table, count);
}

Status LoadChosenTable(const std::string& file, StringTable& table, bool* linesLeftOut) {
    if (Status refused = RefuseSpecialSource(file); !refused.ok()) return refused;
    try {
        return LoadTable(file, FileFormatOfName(file).value_or(FileFormat::kText), table, linesLeftOut);
    } catch (const std::bad_alloc&) {
        return Status::Fail(NotEnoughMemoryMessage("load", file));
    }
}

}  // namespace murvo
