// SPDX-License-Identifier: MIT
// The reader's blocking hand-over to the UI thread, with real threads and Qt's event loop.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "app/linux/qt_ui_handover.h"
#include "qt_test_support.h"

namespace sorvane {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;

bool finished(const std::future<bool>& result) {
    return result.wait_for(0s) == std::future_status::ready;
}

TEST(QtUiHandoverTest, AWorkerWaitsUntilTheUiThreadHasRunTheFunction) {
    QtUiHandover handover;
    const auto uiThread = std::this_thread::get_id();
    std::thread::id ranOn;
    int runs = 0;
    auto result = std::async(std::launch::async, [&] {
        const bool ran = handover.runOnUiThread([&] {
            ranOn = std::this_thread::get_id();
            ++runs;
        });
        return ran && runs == 1;  // it has run by the time the worker goes on
    });

    // Nothing runs while the UI thread does not take its events, and the worker keeps waiting.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(finished(result));

    ASSERT_TRUE(spinUntil([&] { return finished(result); }));
    EXPECT_TRUE(result.get());
    EXPECT_EQ(ranOn, uiThread);
}

TEST(QtUiHandoverTest, OnTheUiThreadTheFunctionRunsAtOnce) {
    QtUiHandover handover;
    int runs = 0;
    EXPECT_TRUE(handover.runOnUiThread([&] { ++runs; }));
    EXPECT_EQ(runs, 1);
}

TEST(QtUiHandoverTest, ShutDownReleasesAWaitingWorkerAndSkipsItsFunction) {
    QtUiHandover handover;
    std::atomic<int> runs{0};
    auto waiting =
        std::async(std::launch::async, [&] { return handover.runOnUiThread([&] { ++runs; }); });
    std::this_thread::sleep_for(100ms);  // the worker has posted by now and is waiting

    handover.shutDown();  // the event loop has ended: nothing was delivered
    // The worker's event is still queued; delivered now, most often before the worker has even
    // woken up, it must not run the function.
    spinFor(50ms);
    ASSERT_EQ(waiting.wait_for(test::kEventLimit), std::future_status::ready);
    EXPECT_FALSE(waiting.get());
    EXPECT_EQ(runs.load(), 0);

    // Later callers, on either thread, get false at once.
    auto later =
        std::async(std::launch::async, [&] { return handover.runOnUiThread([&] { ++runs; }); });
    ASSERT_EQ(later.wait_for(test::kEventLimit), std::future_status::ready);
    EXPECT_FALSE(later.get());
    EXPECT_FALSE(handover.runOnUiThread([&] { ++runs; }));
    spinFor(50ms);
    EXPECT_EQ(runs.load(), 0);
}

TEST(QtUiHandoverTest, DestroyingTheHandoverReleasesAWaitingWorker) {
    auto handover = std::make_unique<QtUiHandover>();
    std::atomic<int> runs{0};
    auto waiting = std::async(std::launch::async, [&, raw = handover.get()] {
        return raw->runOnUiThread([&] { ++runs; });
    });
    std::this_thread::sleep_for(100ms);  // the worker is waiting by now

    handover.reset();  // wakes the worker; what it still needs must outlive the object
    ASSERT_EQ(waiting.wait_for(test::kEventLimit), std::future_status::ready);
    EXPECT_FALSE(waiting.get());
    spinFor(50ms);
    EXPECT_EQ(runs.load(), 0);
}

TEST(QtUiHandoverTest, AFunctionThatShutsDownStillFinishesBeforeItsCallerGoesOn) {
    QtUiHandover handover;
    std::vector<int> lent = {1, 2, 3};  // the caller's, used by the function
    int sum = 0;
    auto result = std::async(std::launch::async, [&] {
        return handover.runOnUiThread([&] {
            handover.shutDown();  // the form going away from inside a notification
            for (const int value : lent) {
                sum += value;
            }
        });
    });
    ASSERT_TRUE(spinUntil([&] { return finished(result); }));
    EXPECT_TRUE(result.get());
    EXPECT_EQ(sum, 6);
}

TEST(QtUiHandoverTest, ManyWorkersEachGetTrueExactlyWhenTheirFunctionRan) {
    constexpr int kWorkers = 4;
    constexpr int kCallsEach = 200;
    QtUiHandover handover;
    int runs = 0;  // touched by the UI thread only
    std::atomic<int> trueResults{0};
    std::atomic<int> callsMade{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < kWorkers; ++i) {
        workers.emplace_back([&] {
            for (int call = 0; call < kCallsEach; ++call) {
                if (handover.runOnUiThread([&] { ++runs; })) {
                    ++trueResults;
                }
                ++callsMade;
            }
        });
    }
    // Shut down part way through: some calls ran, every later one is refused, nobody hangs.
    ASSERT_TRUE(spinUntil([&] { return runs >= kWorkers * kCallsEach / 2; }));
    handover.shutDown();
    const int runsAtShutDown = runs;
    for (auto& worker : workers) {
        worker.join();
    }
    spinFor(50ms);  // deliver whatever was still queued

    EXPECT_EQ(callsMade.load(), kWorkers * kCallsEach);
    EXPECT_EQ(runs, runsAtShutDown) << "a function ran after shutDown";
    EXPECT_EQ(trueResults.load(), runs);
}

}  // namespace
}  // namespace sorvane
