// SPDX-License-Identifier: GPL-3.0-or-later
// ContainsNoCase against lowered copies and std::string::find, and FindRow against a walk
// row by row. The first byte splits the rest of the input into the search text and the cell
// text; the cell, cut at every '|', gives the Values of a table, which lie side by side in
// memory as a loader leaves them, so that a hit across two of them would show.
#include "Search.h"
#include "StringTable.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string LowerAToZ(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lowered;
}

// The table whose Values are the pieces of `cell` between '|' bytes, filled as a loader fills it.
murvo::StringTable TableOfPieces(std::string_view cell) {
    murvo::StringTable table;
    std::size_t rows = 1 + static_cast<std::size_t>(std::count(cell.begin(), cell.end(), '|'));
    for (std::size_t row = 0; row < rows; ++row) table.AppendRow("");
    int row = 0;
    for (std::size_t from = 0; from <= cell.size(); ++row) {
        const std::size_t end = std::min(cell.find('|', from), cell.size());
        table.SetItemText(row, murvo::StringTable::kValueColumn, cell.substr(from, end - from));
        from = end + 1;
    }
    return table;
}

std::int64_t FindRowOneByOne(const murvo::StringTable& table, std::string_view search, bool down) {
    const int count = table.GetItemCount();
    for (int i = 0; i < count; ++i) {
        const int row = down ? i : count - 1 - i;
        if (murvo::ContainsNoCase(search, table.PeekItemText(row, murvo::StringTable::kValueColumn))) return row;
    }
    return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t searchLength = std::min<std::size_t>(data[0], rest.size());
    const std::string_view search = rest.substr(0, searchLength);
    const std::string_view cell = rest.substr(searchLength);

    const bool expected = LowerAToZ(cell).find(LowerAToZ(search)) != std::string::npos;
    if (murvo::ContainsNoCase(search, cell) != expected) {
        std::fprintf(stderr, "search_fuzz: ContainsNoCase disagrees with the lowered copies\n");
        std::abort();
    }
    const murvo::StringTable table = TableOfPieces(cell);
    const std::int64_t count = table.GetItemCount();
    for (const bool down : {true, false}) {
        const std::int64_t found =
            murvo::FindRow(table, murvo::StringTable::kValueColumn, search, down ? -1 : count,
                           down ? murvo::SearchDirection::kDown : murvo::SearchDirection::kUp, count);
        if (found != FindRowOneByOne(table, search, down)) {
            std::fprintf(stderr, "search_fuzz: FindRow disagrees with the walk row by row\n");
            std::abort();
        }
    }
    return 0;
}
