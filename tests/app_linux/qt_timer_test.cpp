// SPDX-License-Identifier: MIT
// The search timer over a real QTimer.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/linux/qt_timer.h"
#include "qt_test_support.h"

namespace sorvane {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;

// Checks QtTimer by counting callbacks while the test runs the event loop. Ticks are delivered
// only inside spinUntil and spinFor: the first waits for ticks that should come, the second gives
// unwanted ones time to show up. The counters are declared before the timer, so they outlive the
// callback that refers to them.
TEST(QtTimerTest, TicksRepeatedlyOnTheUiThreadWhileEnabled) {
    int ticks = 0;
    bool allOnUiThread = true;
    const auto uiThread = std::this_thread::get_id();
    QtTimer timer;
    timer.setOnTick([&] {
        ++ticks;
        // Once false it stays false, so a single tick on another thread is enough to fail the
        // check.
        allOnUiThread = allOnUiThread && std::this_thread::get_id() == uiThread;
    });
    timer.setIntervalMs(5);
    EXPECT_FALSE(timer.enabled());
    timer.setEnabled(true);
    EXPECT_TRUE(timer.enabled());

    ASSERT_TRUE(spinUntil([&] { return ticks >= 3; }));
    EXPECT_TRUE(allOnUiThread);

    timer.setEnabled(false);
    EXPECT_FALSE(timer.enabled());
    const int ticksWhenStopped = ticks;
    spinFor(100ms);
    EXPECT_EQ(ticks, ticksWhenStopped);
}

TEST(QtTimerTest, NeverTicksWithoutAnInterval) {
    for (const int interval : {0, -1}) {
        int ticks = 0;
        QtTimer timer([&] { ++ticks; });
        // Enabled before any valid interval is set: enabled() must still report true although
        // nothing ticks.
        timer.setEnabled(true);
        timer.setIntervalMs(interval);
        EXPECT_TRUE(timer.enabled());
        spinFor(50ms);
        EXPECT_EQ(ticks, 0) << "interval " << interval;

        timer.setIntervalMs(5);  // an interval given later starts the enabled timer
        EXPECT_TRUE(spinUntil([&] { return ticks >= 1; }));
    }
}

TEST(QtTimerTest, TickSoonGivesOneTickForABurstAndThenTheRegularInterval) {
    int ticks = 0;
    QtTimer timer([&] { ++ticks; });
    // An interval of one hour means that any tick seen in this test was caused by tickSoon().
    timer.setIntervalMs(60 * 60 * 1000);
    timer.tickSoon();  // disabled: nothing
    spinFor(30ms);
    EXPECT_EQ(ticks, 0);

    timer.setEnabled(true);
    for (int i = 0; i < 3; ++i) {
        timer.tickSoon();
    }
    ASSERT_TRUE(spinUntil([&] { return ticks >= 1; }));
    // Leaves time for the second and third requests to show up as extra ticks, had they not been
    // merged into one.
    spinFor(50ms);
    EXPECT_EQ(ticks, 1) << "one tick for the burst, then an hour to the next";
    EXPECT_TRUE(timer.enabled());

    // Disabled before the tick came: none comes.
    timer.tickSoon();
    timer.setEnabled(false);
    spinFor(30ms);
    EXPECT_EQ(ticks, 1);
}

}  // namespace
}  // namespace sorvane
