/*
 * Picks the reader or writer that fits a file's format: a line-pair text is read whole and then
 * parsed, while a game file goes through a converter that is opened first, and failures come back
 * as a Status.
 */
#include "TableFiles.h"

#include <string>

#include "GameTableFile.h"
#include "LinePairFile.h"
#include "LinePairLoader.h"
#include "ReadFile.h"

namespace murvo::exchange {

Status LoadTable(const std::filesystem::path& file, FileFormat format, StringTable& table, bool* linesLeftOut) {
    if (format == FileFormat::kText) {
        std::string bytes;
        if (Status read = ReadWholeFile(file, bytes); !read.ok()) return read;
        return LoadLinePairs(std::move(bytes), file.string(), table, linesLeftOut);
    }
    GameFileConverter converter;
    if (Status opened = converter.Open(file); !opened.ok()) return opened;
    // Filled apart from `table`, whose rows are replaced only once all entries are read.
    StringTable read;
    if (Status entries = converter.ReadEntries(read); !entries.ok()) return entries;
    table.ReplaceRows(std::move(read));
    // Overwrites whatever the caller's flag held before, since only the text format can set it.
    if (linesLeftOut != nullptr) *linesLeftOut = false;
    return Status::Ok();
}

Status SaveTable(const std::filesystem::path& file, FileFormat format, const StringTable& table) {
    const auto count = static_cast<std::uint32_t>(table.GetItemCount());
    return format == FileFormat::kGame ? WriteGameTableFile(file, table, count) : WriteLinePairFile(file, table, count);
}

}  // namespace murvo::exchange
