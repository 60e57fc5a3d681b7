#pragma once
// Case-insensitive containment for find-next: only the letters A to Z fold.
#include <string_view>

namespace murvo {

// True when `cell` contains `search`, with A-Z and a-z compared alike and every other byte
// exact. An empty search text occurs in every text. Allocates nothing.
bool ContainsNoCase(std::string_view search, std::string_view cell);

}  // namespace murvo
