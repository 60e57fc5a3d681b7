// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

namespace murvo {
namespace {

struct PartFailed {
    std::size_t part;
};

// Which parts of four throw, and which one's exception InParts must give. The part done here
// ends at once, while the threads' parts still run; among those, a later part ends, or throws,
// before an earlier one.
struct ThrowCase {
    const char* name;
    std::set<std::size_t> throwing;
    std::size_t thrown;
};

void PrintTo(const ThrowCase& c, std::ostream* out) { *out << c.name; }

class InPartsThrowTest : public testing::TestWithParam<ThrowCase> {};

TEST_P(InPartsThrowTest, EveryPartEndsAndTheFirstFailureComesOutHere) {
    constexpr std::size_t kParts = 4;
    const ThrowCase& c = GetParam();
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::atomic<bool>> ended(kParts);
    std::atomic<bool> workerRan{false};
    try {
        InParts(kParts, [&](std::size_t part) {
            if (std::this_thread::get_id() != caller) workerRan = true;
            if (part > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10 * (kParts + 1 - part)));
            ended[part] = true;
            if (c.throwing.count(part) != 0) throw PartFailed{part};
        });
        ADD_FAILURE() << "InParts returned although a part threw";
    } catch (const PartFailed& failed) {
        EXPECT_EQ(failed.part, c.thrown);
    }
    EXPECT_TRUE(workerRan);
    for (std::size_t part = 0; part < kParts; ++part) EXPECT_TRUE(ended[part]) << "part " << part;
}

INSTANTIATE_TEST_SUITE_P(Parts, InPartsThrowTest,
                         testing::Values(ThrowCase{"OneOnAThread", {2}, 2}, ThrowCase{"TheLastOnAThread", {3}, 3},
                                         ThrowCase{"TheOneDoneHere", {0}, 0},
                                         ThrowCase{"SeveralTheEarliestPartWins", {1, 3}, 1},
                                         ThrowCase{"HereAndOnAThread", {0, 2}, 0}),
                         [](const testing::TestParamInfo<ThrowCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace murvo
