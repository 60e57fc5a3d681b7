// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileFormat.h"

#include "AsciiCase.h"

namespace murvo {

// Judges by the name's ending alone, without opening the file: "a.bin" gives kGame, "a.txt.bak"
// gives none.
std::optional<FileFormat> FileFormatOfName(std::string_view name) {
    if (EndsWithIgnoringCase(name, ".bin")) return FileFormat::kGame;
    if (EndsWithIgnoringCase(name, ".txt")) return FileFormat::kText;
    return std::nullopt;
}

}  // namespace murvo
