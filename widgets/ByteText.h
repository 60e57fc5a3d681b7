// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one place where byte texts meet what a Qt widget shows: through the code page in use
// (windows-1252 until another is chosen), every byte value to a unique character and back.
#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace murvo::exchange {
class CodePage;
}

namespace widgets {

// The code page texts are shown in and read back through.
const murvo::exchange::CodePage& CurrentCodePage();
// From now on bytes show, and shown characters are read back, through `codePage`. The windows
// that show texts refill themselves; nothing here changes a byte.
void UseCodePage(const murvo::exchange::CodePage& codePage);

QString BytesToText(std::string_view bytes);
// The bytes of a shown text, or nothing when it holds a character the code page cannot hold.
std::optional<std::string> TextToBytes(const QString& text);
// The first character of `text` that the code page cannot hold, for the refusal message.
QString FirstUnencodableCharacter(const QString& text);

}  // namespace widgets
