// SPDX-License-Identifier: MIT
// Close requests by real signals sent to this process, taken on the UI thread.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include "app/linux/close_requests.h"
#include "qt_test_support.h"

namespace sorvane {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;

// From another thread, so that arriving on the UI thread means something.
void sendFromAnotherThread(int signal) {
    std::thread([signal] { ::kill(::getpid(), signal); }).join();
}

bool pending(int signal) {
    sigset_t set;
    sigpending(&set);
    return sigismember(&set, signal) == 1;
}

class CloseRequestsTest : public ::testing::Test {
protected:
    void SetUp() override { drainPendingSignals(); }
    void TearDown() override { drainPendingSignals(); }

    // The signals stay blocked between tests: one a test left pending must not reach the next.
    static void drainPendingSignals() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGHUP);
        const timespec now{0, 0};
        while (sigtimedwait(&set, nullptr, &now) > 0) {
        }
    }

    std::unique_ptr<CloseRequests> makeRequests() {
        return std::make_unique<CloseRequests>(
            [this] {
                closeThreads_.push_back(std::this_thread::get_id());
                if (onClose_) {
                    onClose_();
                }
            },
            [this] { sessionEndThreads_.push_back(std::this_thread::get_id()); });
    }

    std::vector<std::thread::id> closeThreads_;
    std::vector<std::thread::id> sessionEndThreads_;
    std::function<void()> onClose_;
    const std::thread::id uiThread_ = std::this_thread::get_id();
};

TEST_F(CloseRequestsTest, EachSignalReachesItsHandlerOnTheUiThread) {
    struct Case {
        int signal;
        bool isCloseRequest;
    };
    // Only a person at a terminal (Ctrl+C) is asked; log-out and shut-down send SIGTERM, and a
    // question there would hold them up.
    for (const Case c : {Case{SIGINT, true}, Case{SIGTERM, false}, Case{SIGHUP, false}}) {
        SCOPED_TRACE(sigabbrev_np(c.signal));
        closeThreads_.clear();
        sessionEndThreads_.clear();
        auto requests = makeRequests();
        EXPECT_FALSE(requests->watchingDisplay()) << "no X display on the offscreen platform";

        sendFromAnotherThread(c.signal);
        auto& reached = c.isCloseRequest ? closeThreads_ : sessionEndThreads_;
        ASSERT_TRUE(spinUntil([&] { return !reached.empty(); }));
        spinFor(50ms);
        EXPECT_EQ(reached, std::vector<std::thread::id>{uiThread_});
        EXPECT_TRUE((c.isCloseRequest ? sessionEndThreads_ : closeThreads_).empty());
    }
}

TEST_F(CloseRequestsTest, EveryCloseRequestIsDeliveredAndTheSessionEndsOnce) {
    auto requests = makeRequests();
    sendFromAnotherThread(SIGINT);
    ASSERT_TRUE(spinUntil([&] { return closeThreads_.size() == 1; }));
    sendFromAnotherThread(SIGINT);
    ASSERT_TRUE(spinUntil([&] { return closeThreads_.size() == 2; }));

    sendFromAnotherThread(SIGHUP);
    ASSERT_TRUE(spinUntil([&] { return sessionEndThreads_.size() == 1; }));
    sendFromAnotherThread(SIGTERM);
    spinUntil([&] { return !pending(SIGTERM); });
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    spinFor(50ms);
    EXPECT_EQ(sessionEndThreads_.size(), 1u);
    EXPECT_EQ(closeThreads_.size(), 2u);
}

// The session manager's Die reaches the application as a quit event (Qt's xcb platform sends
// it): the session ends through the form, and Qt's own quit does not go on to close windows
// on its own.
TEST_F(CloseRequestsTest, AQuitOfTheApplicationEndsTheSession) {
    auto requests = makeRequests();
    QEvent quit(QEvent::Quit);
    EXPECT_TRUE(QCoreApplication::sendEvent(QCoreApplication::instance(), &quit));
    EXPECT_EQ(sessionEndThreads_, std::vector<std::thread::id>{uiThread_});
    EXPECT_TRUE(closeThreads_.empty());

    QObject other;
    QEvent quitOther(QEvent::Quit);
    requests = makeRequests();
    sessionEndThreads_.clear();
    QCoreApplication::sendEvent(&other, &quitOther);
    EXPECT_TRUE(sessionEndThreads_.empty()) << "only the application's own quit counts";
}

TEST_F(CloseRequestsTest, ARequestReachesTheFormWhileItIsStillAskingAboutTheLastOne) {
    auto requests = makeRequests();
    int depth = 0;
    int deepest = 0;
    onClose_ = [&] {
        ++depth;
        deepest = std::max(deepest, depth);
        if (depth == 1) {
            // Like the modal question: an event loop of its own, and another SIGINT meanwhile.
            sendFromAnotherThread(SIGINT);
            spinUntil([&] { return closeThreads_.size() == 2; });
        }
        --depth;
    };
    sendFromAnotherThread(SIGINT);
    ASSERT_TRUE(spinUntil([&] { return closeThreads_.size() == 2; }));
    EXPECT_EQ(deepest, 2);
}

TEST_F(CloseRequestsTest, ASignalFromBeforeStartUpIsDeliveredOnceTheLoopRuns) {
    ::kill(::getpid(), SIGINT);
    ASSERT_TRUE(pending(SIGINT)) << "blocked from the start of main";
    auto requests = makeRequests();
    ASSERT_TRUE(spinUntil([&] { return closeThreads_.size() == 1; }));
}

TEST_F(CloseRequestsTest, AfterTeardownALateSignalCannotEndTheProcess) {
    makeRequests().reset();
    ::kill(::getpid(), SIGTERM);
    EXPECT_TRUE(pending(SIGTERM));  // still blocked: this process is alive to check it
}

TEST_F(CloseRequestsTest, WhenTheSignalsCannotBeReadTheyAreNotLeftBlocked) {
    const auto blocked = [](int signal) {
        sigset_t mask;
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        return sigismember(&mask, signal) == 1;
    };
    {
        CloseRequests requests([] {}, [] {},
                               [](const sigset_t&) {
                                   errno = EMFILE;
                                   return -1;
                               });
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
            EXPECT_FALSE(blocked(signal)) << sigabbrev_np(signal);
        }
    }
    // The other tests here read the signals: block them again.
    CloseRequests::blockSignalsEarly();
    EXPECT_TRUE(blocked(SIGTERM));
}

}  // namespace
}  // namespace sorvane
