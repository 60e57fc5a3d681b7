// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The review states by name, as the tool and the editor show them.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "Catalog.h"

namespace murvo::project {

using exchange::ReviewState;

inline constexpr std::size_t kReviewStateCount = 4;
inline constexpr std::array<ReviewState, kReviewStateCount> kReviewStates = {
    ReviewState::kUntranslated, ReviewState::kDraft, ReviewState::kNeedsReview, ReviewState::kApproved};

// "untranslated", "draft", "needs review", "approved".
const char* ReviewStateName(ReviewState state);

// How many entries are in each state, indexed by the state's value.
struct StateCounts {
    std::array<std::size_t, kReviewStateCount> of{};

    std::size_t operator[](ReviewState state) const { return of[static_cast<std::size_t>(state)]; }
    std::size_t Total() const { return of[0] + of[1] + of[2] + of[3]; }
};

// "812 of 1,000 approved, 40 need review, 100 draft, 48 untranslated".
std::string ProgressLine(const StateCounts& counts);

}  // namespace murvo::project
