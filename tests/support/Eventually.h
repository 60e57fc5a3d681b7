// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Waits, with the event loop running, for a condition that Qt reaches later (a timer, a
// window's activation, a mnemonic's delayed click), and reports to GoogleTest. Qt's own
// QTRY_ macros only return from the test function when they time out, which GoogleTest does
// not see as a failure.
#include <gtest/gtest.h>

#include <QTest>

#define MURVO_WAIT_FOR(condition) QTest::qWaitFor([&] { return static_cast<bool>(condition); }, 5000)

#define ASSERT_EVENTUALLY(condition) ASSERT_TRUE(MURVO_WAIT_FOR(condition)) << #condition
// The values are compared once more after the wait, so that a failure shows them.
#define ASSERT_EVENTUALLY_EQ(actual, expected)         \
    do {                                               \
        if (MURVO_WAIT_FOR((actual) == (expected))) {} \
        ASSERT_EQ(actual, expected);                   \
    } while (false)
