// SPDX-License-Identifier: GPL-3.0-or-later
#include "Baselines.h"

#include <array>

namespace murvo::bench {

namespace {

// Joins a table's Values into one buffer and finds text in a buffer with A-Z folded, mapping both
// sides through a table built at compile time.
constexpr std::array<unsigned char, 256> MakeFoldTable() {
    std::array<unsigned char, 256> fold{};
    for (int c = 0; c < 256; ++c) fold[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return fold;
}
constexpr std::array<unsigned char, 256> kFold = MakeFoldTable();

}  // namespace

std::string JoinValues(const StringTable& table) {
    std::string values;
    for (int row = 0; row < table.GetItemCount(); ++row) {
        values += table.PeekItemText(row, StringTable::kValueColumn);
        // The NUL stops a needle that holds none from matching across two neighbouring Values.
        values += '\0';
    }
    return values;
}

std::size_t RawFoldScan(std::string_view haystack, std::string_view needle) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(haystack.data());
    const auto* wanted = reinterpret_cast<const unsigned char*>(needle.data());
    // Adding on the left avoids the unsigned wrap a subtraction would give for a needle longer
    // than the haystack; an empty needle matches at 0.
    for (std::size_t i = 0; i + needle.size() <= haystack.size(); ++i) {
        std::size_t k = 0;
        while (k < needle.size() && kFold[bytes[i + k]] == kFold[wanted[k]]) ++k;
        if (k == needle.size()) return i;
    }
    return std::string_view::npos;
}

}  // namespace murvo::bench
