#pragma once
// A whole table from a game file or a line-pair text, and back into one.
#include <filesystem>

#include "FileFormat.h"
#include "Status.h"
#include "StringTable.h"

namespace murvo::exchange {

// Reads `file` in `format` in place of `table`'s rows; `table` stays as it was on failure, and
// the message names the file and the reason. `linesLeftOut` tells of a text whose last line
// no entry took.
Status LoadTable(const std::filesystem::path& file, FileFormat format, StringTable& table,
                 bool* linesLeftOut = nullptr);

// Writes every row of `table` to `file` in `format`, atomically.
Status SaveTable(const std::filesystem::path& file, FileFormat format, const StringTable& table);

}  // namespace murvo::exchange
