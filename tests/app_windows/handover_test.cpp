// SPDX-License-Identifier: MIT
// The reader's hand-over to the UI thread: the notification runs on the UI thread while the
// reader waits, and shutDown() lets a waiting reader go once the loop has ended.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/windows/application_window.h"
#include "app/windows/win32_ui_handover.h"
#include "tests/support/win32_message_pump.h"

namespace sorvane {
namespace {

class HandoverTest : public ::testing::Test {
protected:
    HandoverTest() {
        window.addMessageHandler([this](UINT m, WPARAM w, LPARAM l, LRESULT& r) {
            return handover.handleMessage(m, w, l, r);
        });
    }

    ApplicationWindow window{L"Sorvane test host"};
    Win32UiHandover handover{window.handle()};
};

TEST_F(HandoverTest, TheNotificationRunsOnTheUiThreadWhileTheReaderWaits) {
    const DWORD uiThread = GetCurrentThreadId();
    std::atomic<DWORD> ranOn{0};
    std::atomic<bool> returned{false};
    std::atomic<bool> result{false};
    std::thread reader([&] {
        result = handover.runOnUiThread([&] {
            Sleep(50);  // the reader must still be waiting after this
            ranOn = GetCurrentThreadId();
            EXPECT_FALSE(returned.load());
        });
        returned = true;
    });
    test::pumpMessagesUntil([&] { return returned.load(); }, 5000);
    reader.join();
    EXPECT_TRUE(result);
    EXPECT_EQ(ranOn, uiThread);
}

TEST_F(HandoverTest, OnTheUiThreadItRunsAtOnce) {
    bool ran = false;
    EXPECT_TRUE(handover.runOnUiThread([&] { ran = true; }));
    EXPECT_TRUE(ran);
}

TEST_F(HandoverTest, ShutDownLetsAWaitingReaderGoWithoutRunningItsNotification) {
    std::atomic<bool> ran{false};
    std::atomic<bool> result{true};
    std::thread reader([&] { result = handover.runOnUiThread([&] { ran = true; }); });
    Sleep(100);  // the reader is waiting for a loop that no longer runs
    handover.shutDown();
    reader.join();
    EXPECT_FALSE(result);
    EXPECT_FALSE(ran);

    // Later callers, on either thread, are turned away at once.
    EXPECT_FALSE(handover.runOnUiThread([&] { ran = true; }));
    std::thread late([&] { result = handover.runOnUiThread([&] { ran = true; }); });
    late.join();
    EXPECT_FALSE(result);
    EXPECT_FALSE(ran);
}

TEST_F(HandoverTest, ShutDownFromInsideANotificationLetsThatNotificationFinish) {
    std::atomic<bool> finished{false};
    std::atomic<bool> result{false};
    std::atomic<bool> returned{false};
    std::thread reader([&] {
        result = handover.runOnUiThread([&] {
            handover.shutDown();
            finished = true;
        });
        returned = true;
    });
    test::pumpMessagesUntil([&] { return returned.load(); }, 5000);
    reader.join();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(result);
}

TEST_F(HandoverTest, ManyReadersAtShutDownAllGo) {
    std::atomic<int> turnedAway{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            if (!handover.runOnUiThread([] {})) {
                ++turnedAway;
            }
        });
    }
    Sleep(100);
    handover.shutDown();
    for (std::thread& t : readers) {
        t.join();
    }
    EXPECT_EQ(turnedAway, 4);
}

}  // namespace
}  // namespace sorvane
