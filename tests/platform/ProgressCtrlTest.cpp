// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QProgressBar>
#include <algorithm>
#include <climits>

#include "ProgressCtrl.h"

TEST(ProgressCtrlTest, RangesKeepTheirFullCount) {
    struct Case {
        std::uint32_t upper;
    };
    // The last two ranges, from 2147483657 up, do not fit the bar's int, so the checks below
    // compare ratios instead of bar values.
    const Case cases[] = {{100}, {65536}, {2000000}, {static_cast<std::uint32_t>(INT_MAX) + 10u}, {UINT32_MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.upper);
        QProgressBar bar;
        CProgressCtrl progress;
        progress.Attach(&bar);
        std::vector<std::uint32_t> seen;
        progress.SetPositionObserver([&](std::uint32_t position) { seen.push_back(position); });
        progress.SetRange32(0, c.upper);
        EXPECT_EQ(progress.GetRangeUpper(), c.upper);

        progress.SetPos(c.upper / 2);
        EXPECT_EQ(progress.GetPos(), c.upper / 2);
        EXPECT_NEAR(double(bar.value()) / bar.maximum(), 0.5, 0.01);
        progress.SetPos(c.upper - 1);
        // For an upper end of 100 the last position is 99, a ratio of 0.99, hence a tolerance just
        // above 0.01.
        EXPECT_NEAR(double(bar.value()) / bar.maximum(), 1.0, 0.011) << "the last position is always drawn";
        EXPECT_EQ(seen, (std::vector<std::uint32_t>{c.upper / 2, c.upper - 1}));
    }
}

TEST(ProgressCtrlTest, APositionOutsideTheRangeShowsTheNearestEnd) {
    QProgressBar bar;
    CProgressCtrl progress;
    progress.Attach(&bar);
    progress.SetRange32(0, 10);
    progress.SetPos(25);
    EXPECT_EQ(bar.value(), 10);
    EXPECT_EQ(progress.GetPos(), 25u);
    progress.Detach();
    // 3 lies inside the range, so a bar that was still attached would move from 10.
    progress.SetPos(3);
    EXPECT_EQ(bar.value(), 10) << "a detached control leaves the bar alone";
}

TEST(ProgressCtrlTest, SetPositionsActsAsSetPosForEachPosition) {
    QProgressBar bar;
    CProgressCtrl progress;
    progress.Attach(&bar);
    progress.SetRange32(0, 100000);
    progress.SetPositions(0, 49999);
    EXPECT_EQ(progress.GetPos(), 49999u);
    progress.SetPositions(50000, 99999);
    EXPECT_EQ(bar.value(), 99999) << "the last position is always drawn";

    std::vector<std::uint32_t> seen;
    progress.SetPositionObserver([&](std::uint32_t position) { seen.push_back(position); });
    progress.SetRange32(0, 10);
    progress.SetPositions(3, 6);
    // Both ends count: 7 to 7 is one position, not an empty run.
    progress.SetPositions(7, 7);
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{3, 4, 5, 6, 7}));
}

// A range set after the bar moved fills what is left of it, from where it stands.
TEST(ProgressCtrlTest, ALaterRangeNeverRunsTheBarBack) {
    struct Case {
        double firstShare;
        double shownAfterFirst;
    };
    for (const Case c : {Case{1.0, 1.0}, Case{0.25, 0.25}}) {
        SCOPED_TRACE(c.firstShare);
        QProgressBar bar;
        CProgressCtrl progress;
        progress.Attach(&bar);
        std::vector<double> shown;
        QObject::connect(&bar, &QProgressBar::valueChanged,
                         [&](int value) { shown.push_back(double(value) / bar.maximum()); });
        progress.SetNextRangeShare(c.firstShare);
        progress.SetRange32(0, 1000);
        progress.SetPositions(0, 1000);
        EXPECT_NEAR(double(bar.value()) / bar.maximum(), c.shownAfterFirst, 0.001);
        progress.SetRange32(0, 10);
        EXPECT_NEAR(double(bar.value()) / bar.maximum(), c.shownAfterFirst, 0.001) << "a new range keeps the bar";
        progress.SetPos(0);
        EXPECT_NEAR(double(bar.value()) / bar.maximum(), c.shownAfterFirst, 0.001);
        progress.SetPos(10);
        EXPECT_EQ(bar.value(), bar.maximum());
        EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    }
}
