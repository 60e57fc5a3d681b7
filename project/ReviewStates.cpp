// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReviewStates.h"

#include <string>

namespace murvo::project {

// Turns review states and their counts into the English text shown to the user; the progress line
// groups each count's digits before joining them.
const char* ReviewStateName(ReviewState state) {
    switch (state) {
    case ReviewState::kUntranslated: return "untranslated";
    case ReviewState::kDraft: return "draft";
    case ReviewState::kNeedsReview: return "needs review";
    case ReviewState::kApproved: return "approved";
    }
    // Reached by a value that no case names.
    return "untranslated";
}

namespace {

// 1234567 as "1,234,567".
std::string Grouped(std::size_t number) {
    std::string digits = std::to_string(number);
    // Works from the right so that earlier positions stay valid: 1234567 gets a comma at 4, then
    // at 1; a number of three digits or fewer gets none.
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

}  // namespace

std::string ProgressLine(const StateCounts& counts) {
    const std::size_t review = counts[ReviewState::kNeedsReview];
    return Grouped(counts[ReviewState::kApproved]) + " of " + Grouped(counts.Total()) + " approved, " +
           Grouped(review) + (review == 1 ? " needs review, " : " need review, ") +
           Grouped(counts[ReviewState::kDraft]) + " draft, " + Grouped(counts[ReviewState::kUntranslated]) +
           " untranslated";
}

}  // namespace murvo::project
