// ContainsNoCase against lowered copies and std::string::find. The first byte splits the
// rest of the input into the search text and the cell text.
#include "Search.h"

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
    return 0;
}
