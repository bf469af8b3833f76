// SPDX-License-Identifier: MIT
// The reader thread: input reports, a lost device, a rescan of the open switch, and exit
// while a read waits. The test's own thread plays the UI thread.
#include <chrono>
#include <thread>

#include "form_fixture.h"

namespace sorvane::test {
namespace {

using namespace std::chrono_literals;

Bytes inputReport(std::initializer_list<std::uint8_t> head) {
    Bytes report(17, 0);
    std::copy(head.begin(), head.end(), report.begin());
    return report;
}

class ReaderTest : public FormTest {
protected:
    bool logHas(const std::string& entry) {
        return std::find(view.log.begin(), view.log.end(), entry) != view.log.end();
    }
    // The reader has asked for its watch interval, and for nothing else, so far.
    void expectOnlyWatchIntervals() {
        const auto waits = sleeper.waits();
        EXPECT_FALSE(waits.empty()) << "no watch interval before the read";
        for (const auto wait : waits) {
            EXPECT_EQ(wait, 300ms);
        }
    }
};

TEST_F(ReaderTest, TheFirstReadWaitsForTheWatchInterval) {
    connect();
    ASSERT_TRUE(hid.waitForPendingRead());
    expectOnlyWatchIntervals();
    EXPECT_TRUE(sleeper.sleeps().empty());
}

TEST_F(ReaderTest, AfterALossTheFirstReadOnTheNewLinkStillWaitsTheWatchInterval) {
    connect();
    ASSERT_TRUE(hid.waitForPendingRead());
    hid.unplug();
    ASSERT_TRUE(handover.pumpUntil([&] { return form().LinkState.load() == kLinkSearching; }));
    // The reader is past its watch (a moment under the fake's intervals) and asleep.
    std::this_thread::sleep_for(50ms);

    hid.replug();
    sleeper.clear();
    form().FingHIDTimerTimer();
    ASSERT_EQ(form().LinkState.load(), kLinkOpen);
    ASSERT_TRUE(hid.waitForPendingRead());
    expectOnlyWatchIntervals();
}

TEST_F(ReaderTest, AReportWithId3MarksTheSwitchReadyAndOthersAreOnlyLogged) {
    connect();
    ASSERT_TRUE(hid.waitForPendingRead());
    form().DeviceReady = kNoDevice;
    view.setEnabled(Control::HIDWrite, false);
    view.setTrayImage(kTrayOffLine);

    hid.pushInput(inputReport({0x03, 0x5c, 0x02, 0x00, 0x00, 0xee}));
    ASSERT_TRUE(handover.pumpUntil([&] { return handover.handedOver() == 1; }));
    EXPECT_EQ(view.log.back(), "\tread  :\t 0x03 0x5c 0x02 0x00 0x00 ");
    EXPECT_EQ(view.trayImage, kTrayOnLine);
    EXPECT_EQ(form().DeviceReady, kDeviceReadyValue);
    EXPECT_TRUE(view.enabled(Control::HIDWrite));

    form().DeviceReady = kNoDevice;
    view.setEnabled(Control::HIDWrite, false);
    view.setTrayImage(kTrayOffLine);
    hid.pushInput(inputReport({0x01, 0xab, 0xcd}));
    ASSERT_TRUE(handover.pumpUntil([&] { return handover.handedOver() == 2; }));
    EXPECT_EQ(view.log.back(), "\tread  :\t 0x01 0xab 0xcd 0x00 0x00 ");
    EXPECT_EQ(view.trayImage, kTrayOffLine);
    EXPECT_EQ(form().DeviceReady, kNoDevice);
    EXPECT_FALSE(view.enabled(Control::HIDWrite));
}

TEST_F(ReaderTest, AReportWhileTheLinkIsNotOpenIsIgnored) {
    connect();
    ASSERT_TRUE(hid.waitForPendingRead());
    const auto entries = view.log.size();
    form().LinkState.store(kLinkSearching);
    hid.pushInput(inputReport({0x03}));
    ASSERT_TRUE(handover.pumpUntil([&] { return handover.handedOver() == 1; }));
    EXPECT_EQ(view.log.size(), entries);
}

TEST_F(ReaderTest, AFailedReadClosesTheLinkAndTheNextTickFindsTheSwitchAgain) {
    connect();
    ASSERT_TRUE(hid.waitForPendingRead());
    hid.unplug();
    ASSERT_TRUE(handover.pumpUntil([&] { return form().LinkState.load() == kLinkSearching; }));
    EXPECT_EQ(hid.openHandleCount(), 0);
    EXPECT_EQ(form().WriteHandle, kInvalidHidHandle);
    EXPECT_EQ(form().ReadHandle.load(), kInvalidHidHandle);
    EXPECT_TRUE(timer.enabled());
    EXPECT_EQ(view.trayImage, kTrayOffLine);
    EXPECT_EQ(form().DeviceReady, kNoDevice);

    // A button now does nothing at all.
    const auto writes = hid.writes.size();
    form().Button_KVMClick();
    EXPECT_EQ(hid.writes.size(), writes);

    hid.replug();
    form().FingHIDTimerTimer();
    EXPECT_EQ(form().LinkState.load(), kLinkOpen);
    EXPECT_EQ(hid.writes.back(), (Bytes{3, 0, 0, 0, 0}));
    // The reader goes back to reading the new handle.
    ASSERT_TRUE(hid.waitForPendingRead());
    hid.pushInput(inputReport({0x03}));
    ASSERT_TRUE(
        handover.pumpUntil([&] { return logHas("\tread  :\t 0x03 0x00 0x00 0x00 0x00 "); }));
}

TEST_F(ReaderTest, ARescanOfTheOpenSwitchKeepsTheNewLinkWhenTheOldReadFails) {
    connect();
    ASSERT_TRUE(hid.waitForPendingRead());
    const HidHandle oldWrite = form().WriteHandle;
    const HidHandle oldRead = form().ReadHandle.load();

    form().HIDStartClick();  // Stop
    form().HIDStartClick();  // Start
    form().FingHIDTimerTimer();
    EXPECT_FALSE(hid.isOpen(oldWrite));
    EXPECT_FALSE(hid.isOpen(oldRead));
    ASSERT_EQ(form().LinkState.load(), kLinkOpen);
    const HidHandle newRead = form().ReadHandle.load();

    // The old read fails; that says nothing about the new link, which stays as it is.
    ASSERT_TRUE(handover.pumpUntil([&] { return handover.handedOver() == 1; }));
    EXPECT_EQ(form().LinkState.load(), kLinkOpen);
    EXPECT_EQ(form().ReadHandle.load(), newRead);
    EXPECT_EQ(hid.openHandleCount(), 2);
    EXPECT_FALSE(timer.enabled());
    EXPECT_EQ(view.trayImage, kTrayOnLine);
    EXPECT_EQ(form().DeviceReady, kDeviceReadyValue);

    // The reader moves on to the new handle.
    ASSERT_TRUE(hid.waitForPendingRead());
    hid.pushInput(inputReport({0x03, 0x01}));
    ASSERT_TRUE(
        handover.pumpUntil([&] { return logHas("\tread  :\t 0x03 0x01 0x00 0x00 0x00 "); }));
}

TEST_F(ReaderTest, ARescanWhoseReopenFailsLeavesNoLinkAndNothingToHandOver) {
    connect();
    ASSERT_TRUE(hid.waitForPendingRead());
    form().HIDStartClick();  // Stop
    form().HIDStartClick();  // Start
    hid.allOpensFail = true;
    form().FingHIDTimerTimer();
    EXPECT_EQ(form().LinkState.load(), kLinkSearching);
    EXPECT_EQ(hid.openHandleCount(), 0);
    EXPECT_EQ(form().DeviceReady, kNoDevice) << "no link, so the buttons must not act";

    // The old read fails once. With no handle left, the reader goes back to watching: it
    // hands nothing more to the UI thread over several watch intervals.
    ASSERT_TRUE(handover.pumpUntil([&] { return handover.handedOver() == 1; }));
    handover.pumpUntil([] { return false; }, 4 * std::chrono::milliseconds(kReaderWatchIntervalMs));
    EXPECT_EQ(handover.handedOver(), 1);
    EXPECT_EQ(hid.readsStarted(), 1);

    // The search brings the link back, and the reader reads it.
    hid.allOpensFail = false;
    form().FingHIDTimerTimer();
    ASSERT_EQ(form().LinkState.load(), kLinkOpen);
    ASSERT_TRUE(hid.waitForPendingRead());
    hid.pushInput(inputReport({0x03, 0x02}));
    ASSERT_TRUE(
        handover.pumpUntil([&] { return logHas("\tread  :\t 0x03 0x02 0x00 0x00 0x00 "); }));
}

TEST_F(ReaderTest, ExitWhileAReadWaitsEndsCleanly) {
    connect();
    ASSERT_TRUE(hid.waitForPendingRead());
    form().exit1Click();
    EXPECT_EQ(view.quits, 1);
    EXPECT_FALSE(timer.enabled());
    destroyForm();  // joins the reader: returns only once its loop has ended
    EXPECT_EQ(hid.openHandleCount(), 0);
}

TEST_F(ReaderTest, ExitWhileTheReaderWaitsForTheUiThread) {
    connect();
    ASSERT_TRUE(hid.waitForPendingRead());
    hid.pushInput(inputReport({0x03}));
    // The reader now waits in the hand-over, which the ending program never runs.
    ASSERT_TRUE(handover.waitForPending());
    form().exit1Click();
    destroyForm();
}

}  // namespace
}  // namespace sorvane::test
