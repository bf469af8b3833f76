// SPDX-License-Identifier: MIT
// The keys service's switch commands: each waits its 500 ms from the press, and reaches the
// switch however it came and went meanwhile.
#include <gtest/gtest.h>

#include "fakes/fake_hid.h"
#include "keys/pending_switches.h"

namespace sorvane {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::FakeHid;
using Clock = PendingSwitches::Clock;

void plugIn(FakeHid& hid) {
    hid.interfaces = {
        {test::kSwitchKeyboardPath}, {test::kSwitchCollection1Path}, {test::kSwitchPath}};
}

TEST(PendingSwitchesTest, EachHotkeyIsSentOnceItsWaitIsOver) {
    FakeHid hid;
    plugIn(hid);
    PendingSwitches pending(hid, kHotkeySettle);
    const Clock::time_point t0{};
    EXPECT_FALSE(pending.nextDue());
    pending.hotkeyPressed(0, t0);
    pending.hotkeyPressed(2, t0 + 100ms);
    ASSERT_EQ(pending.nextDue(), t0 + 500ms);
    EXPECT_EQ(hid.openedPaths, std::vector<std::string>(2, test::kSwitchPath))
        << "the switch is opened at the press";
    pending.sendDue(t0 + 499ms);
    EXPECT_TRUE(hid.writes.empty());
    pending.sendDue(t0 + 500ms);
    EXPECT_EQ(hid.writes, (std::vector<Bytes>{{0x03, 0x5C, 0x02, 0x00, 0x00}}));
    EXPECT_EQ(pending.nextDue(), t0 + 600ms);
    pending.sendDue(t0 + 2s);
    EXPECT_EQ(hid.writes.back(), (Bytes{0x03, 0x5C, 0x04, 0x00, 0x00}));
    EXPECT_EQ(hid.openHandleCount(), 0);
    EXPECT_FALSE(pending.nextDue());
}

TEST(PendingSwitchesTest, ASwitchPluggedInDuringTheWaitIsFoundThen) {
    FakeHid hid;
    PendingSwitches pending(hid, kHotkeySettle);
    pending.hotkeyPressed(1, Clock::time_point{});
    hid.interfaces = {{test::kSwitchPath}};
    pending.sendDue(Clock::time_point{} + 500ms);
    EXPECT_EQ(hid.writes, (std::vector<Bytes>{{0x03, 0x5C, 0x01, 0x00, 0x00}}));
}

TEST(PendingSwitchesTest, NoSwitchOrAFailingOneSendsNothingAndKeepsNothingOpen) {
    FakeHid none;
    PendingSwitches nowhere(none, kHotkeySettle);
    nowhere.hotkeyPressed(0, Clock::time_point{});
    nowhere.sendDue(Clock::time_point{} + 1s);
    EXPECT_TRUE(none.writes.empty());
    EXPECT_FALSE(nowhere.nextDue());

    FakeHid refusing;
    plugIn(refusing);
    refusing.allOpensFail = true;
    PendingSwitches refused(refusing, kHotkeySettle);
    refused.hotkeyPressed(0, Clock::time_point{});
    refused.sendDue(Clock::time_point{} + 1s);
    EXPECT_TRUE(refusing.writes.empty());

    FakeHid present;
    plugIn(present);
    {
        PendingSwitches stopped(present, kHotkeySettle);
        stopped.hotkeyPressed(0, Clock::time_point{});
        EXPECT_EQ(present.openHandleCount(), 1);
    }
    EXPECT_EQ(present.openHandleCount(), 0) << "a command still waiting at the end is closed";
    EXPECT_TRUE(present.writes.empty());
}

}  // namespace
}  // namespace sorvane
