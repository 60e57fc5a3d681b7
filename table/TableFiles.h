// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A whole table from a game file or a line-pair text, and back into one: the one road for every
// table read whole (a reference, a source to check against, the tool's inputs).
#include <filesystem>
#include <string>

#include "FileFormat.h"
#include "Status.h"
#include "StringTable.h"

namespace murvo {

// Reads `file` in `format` in place of `table`'s rows; `table` stays as it was on failure, and
// the message names the file and the reason. `linesLeftOut` tells of a text whose last line
// no entry took.
Status LoadTable(const std::filesystem::path& file, FileFormat format, StringTable& table,
                 bool* linesLeftOut = nullptr);

// LoadTable for a file a user chose in a window, in the format its name tells (a line-pair text
// when it tells none): a FIFO or a device is refused, since its read would wait for a writer,
// and running out of memory comes back as a message.
Status LoadChosenTable(const std::string& file, StringTable& table, bool* linesLeftOut = nullptr);

// Writes every row of `table` to `file` in `format`, atomically.
Status SaveTable(const std::filesystem::path& file, FileFormat format, const StringTable& table);

}  // namespace murvo

// The exchange commands name them as theirs.
namespace murvo::exchange {
using murvo::LoadChosenTable;
using murvo::LoadTable;
using murvo::SaveTable;
}  // namespace murvo::exchange
