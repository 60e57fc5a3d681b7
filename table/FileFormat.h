// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two file forms of a string table, and how a file's name tells them apart.
#include <optional>
#include <string_view>

namespace murvo {

enum class FileFormat { kGame, kText };

// The form a file's name gives: ".bin" a game file, ".txt" a line-pair text, each letter in
// either case; none for any other name.
std::optional<FileFormat> FileFormatOfName(std::string_view name);

}  // namespace murvo
