// SPDX-License-Identifier: GPL-3.0-or-later
// Markup conversion on any bytes: progress rises strictly to the last byte, and a Value
// without '<' (so without any tag text) comes back from the tags unchanged.
#include "Markup.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "markup_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view value(reinterpret_cast<const char*>(data), size);

    std::size_t steps = 0;
    std::size_t lastIndex = 0;
    const std::string tagged = murvo::CodesToTags(value, [&](std::size_t index) {
        if (steps > 0 && index <= lastIndex) {
            Fail("progress index did not rise");
        }
        lastIndex = index;
        ++steps;
    });
    if (size == 0 ? steps != 0 : steps == 0 || lastIndex != size - 1) {
        Fail("progress did not end at the last byte");
    }
    if (tagged.size() < size) {
        Fail("tagged text is shorter than the value");
    }
    if (value.find('<') == std::string_view::npos && murvo::TagsToCodes(tagged) != value) {
        Fail("round trip changed the value");
    }
    if (murvo::TagsToCodes(value).size() > size) {
        Fail("codes are longer than the tagged text");
    }
    return 0;
}
