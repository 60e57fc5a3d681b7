#pragma once
// Conversion between the game's control codes (LF, "^", "~1".."~9") and readable markup tags.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace murvo {

// Receives the progress index of each conversion step: the position of its last byte.
using StepObserver = std::function<void(std::size_t progressIndex)>;

std::string CodesToTags(std::string_view value, const StepObserver& observer = {});
std::string TagsToCodes(std::string_view tagged);

}  // namespace murvo
