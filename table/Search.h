// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Find-next over the string table: case-insensitive containment (only the letters A to Z
// fold), the walk from the current entry to the next entry that contains a text, and the
// rows that contain a text, for a filter.
#include <cstdint>
#include <string_view>
#include <vector>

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

// FindRow over the rows of `rows` alone (table rows in ascending order): the first of them
// after `current` in `direction`, below `count`, whose text contains `search`; -1 when there is
// none. `current` need not be one of them.
std::int64_t FindRowAmong(const StringTable& table, const std::vector<int>& rows, int column, std::string_view search,
                          std::int64_t current, SearchDirection direction, std::int64_t count);

// The rows whose ID or Value contains `search`, as ContainsNoCase compares, in ascending order;
// every row when `search` is empty. Each column is scanned in one pass over runs of texts.
std::vector<int> FilterRows(const StringTable& table, std::string_view search);
// The same among the rows of `among` (ascending) alone: a longer text that holds the text
// `among` was found with narrows that list. Each listed row's texts are tested in turn, so that
// the pass reads the bytes of those rows only.
std::vector<int> FilterRows(const StringTable& table, std::string_view search, const std::vector<int>& among);

}  // namespace murvo
