// SPDX-License-Identifier: MIT
// Ending Sorvane while the device link is busy, over the real hidraw layer: the three ways out
// (Exit from the tray menu, a close request answered Yes, the end of the session), each taken
// while the reader waits in its read, while it hands a report to a busy UI thread, and while
// the switch streams reports as commands are written to it. Every round must end the way the
// program's main does (the loop told to quit, the hand-over shut, the form gone) without
// hanging; the sanitizer builds run this too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <thread>

#include "device/linux/hidraw_access.h"
#include "device_linux/blocked_in_poll.h"
#include "device_linux/sysfs_fixture.h"
#include "form/form_fixture.h"

namespace sorvane::test {
namespace {

using namespace std::chrono_literals;
using sorvane::test::blockedInPoll;
using sorvane::test::PtyNode;
using sorvane::test::SysfsFixture;

enum class Way { TrayExit, CloseAnsweredYes, SessionEnd };
enum class Moment { ReaderInRead, ReaderHandingOver, Streaming };

std::set<pid_t> threadIds() {
    std::set<pid_t> ids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        ids.insert(static_cast<pid_t>(std::stol(entry.path().filename().string())));
    }
    return ids;
}

Bytes answer(std::uint8_t sequence) {
    Bytes report(17, 0);
    report[0] = 0x03;
    report[1] = sequence;
    return report;
}

// Aborts the test program when a round does not end in time: a hang shows as a failure with
// the round that hung, not as the whole test run stopping at its time limit.
class Watchdog {
public:
    explicit Watchdog(int round)
        : thread_([this, round] {
              const auto deadline = std::chrono::steady_clock::now() + 20s;
              while (!done_.load()) {
                  if (std::chrono::steady_clock::now() > deadline) {
                      std::fprintf(stderr, "round %d did not end\n", round);
                      std::abort();
                  }
                  std::this_thread::sleep_for(10ms);
              }
          }) {}
    ~Watchdog() {
        done_.store(true);
        thread_.join();
    }

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

void runRound(int round, Way way, Moment moment, std::mt19937& random) {
    SCOPED_TRACE("round " + std::to_string(round));
    Watchdog watchdog(round);
    TempFolder folder;
    SysfsFixture tree;
    tree.addSwitch(1, 0);
    PtyNode& node = tree.addPtyNode(1);
    HidrawAccess hid(tree.sysRoot(), tree.devRoot());
    FakePlatform fakes;
    fakes.messageBox.answer = true;
    auto form =
        std::make_unique<TUSBHIDForm>(fakes.formServices(hid, (folder.path() / "s.INI").string()));

    const std::set<pid_t> before = threadIds();
    form->FormCreate();
    form->FingHIDTimerTimer();
    ASSERT_EQ(form->LinkState.load(), kLinkOpen);
    node.receive(5);  // the echo request sent on connection
    pid_t reader = 0;
    for (pid_t id : threadIds()) {
        if (before.count(id) == 0) {
            reader = id;
        }
    }
    ASSERT_NE(reader, 0);

    // The device side's stream: a bounded number of reports, so that its writes never fill
    // the terminal's buffer once the reader has gone.
    std::atomic<bool> streaming{false};
    std::thread device;
    switch (moment) {
        case Moment::ReaderInRead:
            node.send(answer(1));
            fakes.handover.pumpUntil([&] { return fakes.handover.handedOver() >= 1; });
            for (int i = 0; i < 5000 && !blockedInPoll(reader); ++i) {
                std::this_thread::sleep_for(1ms);
            }
            ASSERT_TRUE(blockedInPoll(reader));
            break;
        case Moment::ReaderHandingOver:
            node.send(answer(1));
            ASSERT_TRUE(fakes.handover.waitForPending(5s));
            break;
        case Moment::Streaming:
            streaming.store(true);
            device = std::thread([&] {
                for (int i = 0; i < 40 && streaming.load(); ++i) {
                    node.send(answer(static_cast<std::uint8_t>(i)));
                    std::this_thread::sleep_for(200us);
                }
            });
            for (auto i = random() % 8; i > 0; --i) {
                form->Button_KVMClick();
                fakes.handover.pumpUntil([] { return false; },
                                         std::chrono::milliseconds(random() % 3));
            }
            break;
    }

    switch (way) {
        case Way::TrayExit:
            form->exit1Click();
            break;
        case Way::CloseAnsweredYes:
            EXPECT_FALSE(form->AppMessageFilter(AppMessage::Close));
            break;
        case Way::SessionEnd:
            form->EndSession();
            break;
    }
    EXPECT_EQ(fakes.view.quits, 1);
    // What the program's main does once its loop has ended.
    fakes.handover.shutDown();
    form.reset();
    streaming.store(false);
    if (device.joinable()) {
        device.join();
    }
    // A joined thread has ended, but the kernel may list it a moment longer while it reaps it:
    // the round's own threads are waited for, and one listed in `before` that has gone since
    // (the previous round's watchdog, say) is no fault.
    const auto startedThisRound = [&] {
        std::set<pid_t> started;
        for (const pid_t id : threadIds()) {
            if (before.count(id) == 0) {
                started.insert(id);
            }
        }
        return started;
    };
    for (int i = 0; i < 2000 && !startedThisRound().empty(); ++i) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(startedThisRound(), std::set<pid_t>{}) << "a thread outlived the form";
}

// Each moment takes its own test, so that they can run side by side: every round waits for
// the reader's watch interval. 34 rounds each, every way out in turn: 102 exits in all.
void runRounds(Moment moment) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const Way ways[] = {Way::TrayExit, Way::CloseAnsweredYes, Way::SessionEnd};
    for (int round = 0; round < 34 && !::testing::Test::HasFatalFailure(); ++round) {
        runRound(round, ways[round % 3], moment, random);
    }
}

TEST(ExitUnderLoad, WhileTheReaderWaitsInItsRead) {
    runRounds(Moment::ReaderInRead);
}

TEST(ExitUnderLoad, WhileTheReaderHandsAReportToABusyUiThread) {
    runRounds(Moment::ReaderHandingOver);
}

TEST(ExitUnderLoad, WhileTheSwitchStreamsReportsAndCommandsAreWritten) {
    runRounds(Moment::Streaming);
}

}  // namespace
}  // namespace sorvane::test
