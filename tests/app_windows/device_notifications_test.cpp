// SPDX-License-Identifier: MIT
// WM_DEVICECHANGE on the main window: a HID interface's arrival brings the form's search
// forward through the real timer, one search for a burst. The arrivals are sent by the test:
// an arrival message carries a pointer, so the system refuses to post one.
#include <gtest/gtest.h>
#include <windows.h>

#include <dbt.h>

#include "app/windows/application_window.h"
#include "app/windows/device_notifications.h"
#include "app/windows/win32_timer.h"
#include "fakes/fake_hid.h"
#include "fakes/fake_services.h"
#include "fakes/fake_view.h"
#include "form/main.h"
#include "tests/support/win32_message_pump.h"

namespace sorvane {
namespace {

constexpr GUID kHidClass = {
    0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
constexpr GUID kOtherClass = {
    0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};

class DeviceNotificationsTest : public ::testing::Test {
protected:
    DeviceNotificationsTest() {
        window.addMessageHandler([this](UINT m, WPARAM w, LPARAM l, LRESULT& r) {
            return timer.handleMessage(m, w, l, r) || notifications.handleMessage(m, w, l, r);
        });
        form = std::make_unique<TUSBHIDForm>(FormServices{view, timer, handover, messageBox, hid,
                                                          hotkeys, keys, locks, notices,
                                                          "sorvane-test.INI"});
        form->FormCreate();
    }
    ~DeviceNotificationsTest() override {
        handover.shutDown();
        form.reset();
    }

    // Sends one device change for an interface of `classGuid`; returns the window's answer.
    LRESULT send(WPARAM event, const GUID& classGuid) {
        DEV_BROADCAST_DEVICEINTERFACE_W broadcast{};
        broadcast.dbcc_size = sizeof broadcast;
        broadcast.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        broadcast.dbcc_classguid = classGuid;
        return SendMessageW(window.handle(), WM_DEVICECHANGE, event,
                            reinterpret_cast<LPARAM>(&broadcast));
    }

    ApplicationWindow window{L"Sorvane test host"};
    int scans = 0;
    std::unique_ptr<TUSBHIDForm> form;
    Win32Timer timer{window.handle(), 1, [this] {
                         ++scans;
                         form->FingHIDTimerTimer();
                     }};
    DeviceNotifications notifications{window.handle(), [this] { form->WMDeviceChange(); }};
    test::FakeView view;
    test::FakeUiHandover handover;
    test::FakeMessageBox messageBox;
    test::FakeHid hid;
    test::FakeHotkeys hotkeys;
    test::FakeKeys keys;
    test::FakeLocks locks;
    test::FakeNotices notices;
};

TEST_F(DeviceNotificationsTest, AnArrivalBurstRunsTheSearchOnceAndTheOpenLinkIgnoresMore) {
    EXPECT_TRUE(notifications.registered());
    ASSERT_TRUE(timer.enabled());

    // Not arrivals or removals of HID interfaces: not taken.
    EXPECT_EQ(send(DBT_DEVICEARRIVAL, kOtherClass), 0);
    EXPECT_EQ(send(DBT_DEVICEQUERYREMOVE, kHidClass), 0);
    test::pumpMessagesFor(200);
    EXPECT_EQ(scans, 0);

    hid.interfaces = {
        {test::kSwitchKeyboardPath}, {test::kSwitchCollection1Path}, {test::kSwitchPath}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(send(DBT_DEVICEARRIVAL, kHidClass), TRUE);
    }
    ASSERT_TRUE(test::pumpMessagesUntil([&] { return scans > 0; }, 1000));
    test::pumpMessagesFor(200);
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(form->LinkState.load(), kLinkOpen);
    EXPECT_EQ(view.log.back(), "\twrite :\t 0x03 0x00 0x00 0x00 0x00 ");

    // Open: further changes bring nothing.
    send(DBT_DEVICEARRIVAL, kHidClass);
    send(DBT_DEVICEREMOVECOMPLETE, kHidClass);
    test::pumpMessagesFor(200);
    EXPECT_EQ(scans, 1);

    // Searching again after the link was lost: a removal also brings the search forward, and
    // the two-second ticks go on after it.
    form->DeviceLost(form->ReadHandle.load());
    hid.interfaces.clear();
    EXPECT_EQ(send(DBT_DEVICEREMOVECOMPLETE, kHidClass), TRUE);
    ASSERT_TRUE(test::pumpMessagesUntil([&] { return scans == 2; }, 1000));
    test::pumpMessagesFor(200);
    EXPECT_EQ(scans, 2);
    EXPECT_TRUE(timer.enabled());
}

}  // namespace
}  // namespace sorvane
