// SPDX-License-Identifier: MIT
// The search timer: SetTimer on the main window, ticks only while enabled.
#include <gtest/gtest.h>

#include "app/windows/application_window.h"
#include "app/windows/win32_timer.h"
#include "tests/support/win32_message_pump.h"

namespace sorvane {
namespace {

// Runs a Win32Timer on a real window and counts its callbacks in ticks. The window's handler
// passes messages to the timer, so ticks arrive only while a test pumps messages.
class TimerTest : public ::testing::Test {
protected:
    TimerTest() {
        window.addMessageHandler([this](UINT m, WPARAM w, LPARAM l, LRESULT& r) {
            return timer.handleMessage(m, w, l, r);
        });
    }

    // Declared before the timer, which needs its handle when constructed and is destroyed first.
    ApplicationWindow window{L"Sorvane test host"};
    int ticks = 0;
    Win32Timer timer{window.handle(), 7, [this] { ++ticks; }};
};

TEST_F(TimerTest, TicksWhileEnabledOnly) {
    timer.setIntervalMs(50);
    EXPECT_FALSE(timer.enabled());
    test::pumpMessagesFor(200);
    EXPECT_EQ(ticks, 0);

    timer.setEnabled(true);
    EXPECT_TRUE(timer.enabled());
    test::pumpMessagesFor(400);
    // 400 ms at 50 ms allows about eight ticks; asking for two tolerates a slow machine.
    EXPECT_GE(ticks, 2);

    timer.setEnabled(false);
    EXPECT_FALSE(timer.enabled());
    const int stoppedAt = ticks;
    test::pumpMessagesFor(200);
    EXPECT_EQ(ticks, stoppedAt);
}

TEST_F(TimerTest, ATickQueuedBeforeTheStopIsDropped) {
    timer.setIntervalMs(20);
    timer.setEnabled(true);
    // Sleep dispatches nothing, so no tick can be counted before the stop.
    Sleep(100);  // a WM_TIMER is due now
    timer.setEnabled(false);
    test::pumpMessagesFor(100);
    EXPECT_EQ(ticks, 0);
}

TEST_F(TimerTest, OtherTimersOfTheWindowAreNotItsTicks) {
    timer.setIntervalMs(20);
    LRESULT result = 0;
    // The timer's id is 7: the first call has another id, the second the right number but another
    // message.
    EXPECT_FALSE(timer.handleMessage(WM_TIMER, 8, 0, result));
    EXPECT_FALSE(timer.handleMessage(WM_HOTKEY, 7, 0, result));
    EXPECT_EQ(ticks, 0);
}

}  // namespace
}  // namespace sorvane
