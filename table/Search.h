#pragma once
// Find-next over the string table: case-insensitive containment (only the letters A to Z
// fold) and the walk from the current entry to the next entry that contains a text.
#include <cstdint>
#include <string_view>

#include "StringTable.h"

namespace murvo {

// True when `cell` contains `search`, with A-Z and a-z compared alike and every other byte
// exact. An empty search text occurs in every text. Allocates nothing.
bool ContainsNoCase(std::string_view search, std::string_view cell);

enum class SearchDirection { kDown, kUp };

// The first row after `current` in `direction` whose `column` text contains `search`, among
// the first `count` rows of `table`; -1 when there is none. `current` itself is never
// examined, and Up from at or past `count` begins at the last of those rows. The texts are
// read in place, so a scan over a large table copies nothing.
std::int64_t FindRow(const StringTable& table, int column, std::string_view search, std::int64_t current,
                     SearchDirection direction, std::int64_t count);

}  // namespace murvo
