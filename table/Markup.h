// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Conversion between the game's control codes (LF, "^", "~1".."~9") and readable markup tags.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace murvo {

// Receives the progress index of each conversion step: the position of its last byte.
using StepObserver = std::function<void(std::size_t progressIndex)>;

// Receives the same steps in runs: every progress index from `first` to `last`, in order. A
// long plain text then costs one call per run of plain bytes instead of one per byte.
using StepRunObserver = std::function<void(std::size_t first, std::size_t last)>;

// The length of the longest markup tag: each byte of a Value comes from at most this many
// bytes of its tagged text.
inline constexpr std::size_t kLongestTagSize = 14;

std::string CodesToTags(std::string_view value, const StepObserver& observer = {});
std::string CodesToTags(std::string_view value, const StepRunObserver& observer);
// The same into `tagged`, which keeps its memory for the next: for many texts one after another.
void CodesToTags(std::string_view value, std::string& tagged);
std::string TagsToCodes(std::string_view tagged);
// Whether `text` holds a markup tag as it stands, which TagsToCodes would turn into a code: a
// Value holding one does not come back as it was through CodesToTags and TagsToCodes.
bool HoldsTagText(std::string_view text);
// The first text in `text` that reads as a markup tag but is none ("<textcolor3>",
// "<TextColor10>", "<b>"): a "<", a letter or "/", then letters, digits, spaces or any of
// `_-/=."'` up to a ">". Empty when there is none.
std::string_view FirstTagNearMiss(std::string_view text);

}  // namespace murvo
