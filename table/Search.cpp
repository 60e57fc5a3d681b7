#include "Search.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "AsciiCase.h"

namespace murvo {

namespace {

constexpr bool IsLower(unsigned char c) { return c >= 'a' && c <= 'z'; }

bool EqualNoCase(const char* a, const char* b, std::size_t length) {
    for (std::size_t k = 0; k < length; ++k) {
        if (AsciiLower(a[k]) != AsciiLower(b[k])) {
            return false;
        }
    }
    return true;
}

// The first position in [from, last] whose byte folds to `first` (already folded), or npos.
std::size_t FindFirstByte(std::string_view cell, std::size_t from, std::size_t last, unsigned char first) {
    if (!IsLower(first)) {
        // Only letters fold, so any other byte is found exactly.
        const void* found = std::memchr(cell.data() + from, first, last - from + 1);
        return found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - cell.data())
                                : std::string_view::npos;
    }
    // For a letter, setting bit 0x20 turns exactly its capital into it.
    for (std::size_t i = from; i <= last; ++i) {
        if ((static_cast<unsigned char>(cell[i]) | 0x20) == first) {
            return i;
        }
    }
    return std::string_view::npos;
}

}  // namespace

bool ContainsNoCase(std::string_view search, std::string_view cell) {
    if (search.empty()) {
        return true;
    }
    if (search.size() > cell.size()) {
        return false;
    }
    const unsigned char first = AsciiLower(search.front());
    const std::size_t lastStart = cell.size() - search.size();
    for (std::size_t i = 0; i <= lastStart; ++i) {
        i = FindFirstByte(cell, i, lastStart, first);
        if (i == std::string_view::npos) {
            return false;
        }
        if (EqualNoCase(cell.data() + i + 1, search.data() + 1, search.size() - 1)) {
            return true;
        }
    }
    return false;
}

std::int64_t FindRow(const StringTable& table, int column, std::string_view search, std::int64_t current,
                     SearchDirection direction, std::int64_t count) {
    const bool down = direction == SearchDirection::kDown;
    const std::int64_t step = down ? 1 : -1;
    for (std::int64_t row = down ? current + 1 : std::min(current - 1, count - 1); row >= 0 && row < count;
         row += step) {
        if (ContainsNoCase(search, table.PeekItemText(static_cast<int>(row), column))) {
            return row;
        }
    }
    return -1;
}

}  // namespace murvo
