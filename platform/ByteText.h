#pragma once
// The one place where byte texts meet what a Qt widget shows: Windows-1252, every byte
// value to a unique character and back.
#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

QString BytesToText(std::string_view bytes);
// The bytes of a shown text, or nothing when it holds a character the code page cannot hold.
std::optional<std::string> TextToBytes(const QString& text);
// The first character of `text` that the code page cannot hold, for the refusal message.
QString FirstUnencodableCharacter(const QString& text);

}  // namespace platform
