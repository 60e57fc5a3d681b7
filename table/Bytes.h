#pragma once
// Small questions about byte strings that the file formats ask of their texts.
#include <cstring>
#include <string_view>

namespace murvo {

// Whether `text` holds `byte` anywhere.
inline bool Holds(std::string_view text, char byte) {
    return !text.empty() && std::memchr(text.data(), byte, text.size()) != nullptr;
}

}  // namespace murvo
