// SPDX-License-Identifier: GPL-3.0-or-later
#include "TableFiles.h"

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

// Reads the game file `file` in place of `table`'s rows. A regular file is read by offset
// straight into the table; one that is not is read as a stream, whose refusal then names the
// reason.
Status ReadGameEntries(const std::filesystem::path& file, StringTable& table) {
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error)) return ReadGameTableFile(file, table);
    GameFileConverter converter;
    if (Status opened = converter.Open(file); !opened.ok()) return opened;
    StringTable read;
    if (Status entries = converter.ReadEntries(read); !entries.ok()) return entries;
    table.ReplaceRows(std::move(read));
    return Status::Ok();
}

}  // namespace

Status LoadTable(const std::filesystem::path& file, FileFormat format, StringTable& table, bool* linesLeftOut) {
    if (format == FileFormat::kText) {
        std::string bytes;
        if (Status read = ReadWholeFile(file, bytes); !read.ok()) return read;
        return LoadLinePairs(std::move(bytes), file.string(), table, linesLeftOut);
    }
    if (Status entries = ReadGameEntries(file, table); !entries.ok()) return entries;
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
