// SPDX-License-Identifier: MIT
// The window's buttons, the tray icon, the menu and the diagnostic panel's Write and Echo.
#include "form_fixture.h"

namespace sorvane::test {
namespace {

using Handler = void (TUSBHIDForm::*)();

// One way to send a switch command, with the byte that tells it from the others and the exact log
// entry, trailing blank included.
struct SwitchButton {
    const char* name;
    Handler click;
    std::uint8_t target;
    const char* logLine;
};

// The commands differ only in their third byte, between 0x03 0x5c and two zeros. The tray icon
// sends the same 0x04 as All Switch.
const SwitchButton kSwitchButtons[] = {
    {"KVM Switch", &TUSBHIDForm::Button_KVMClick, 0x02, "\twrite :\t 0x03 0x5c 0x02 0x00 0x00 "},
    {"Audio Switch", &TUSBHIDForm::Button_OTPClick, 0x01, "\twrite :\t 0x03 0x5c 0x01 0x00 0x00 "},
    {"All Switch", &TUSBHIDForm::Button_AllClick, 0x04, "\twrite :\t 0x03 0x5c 0x04 0x00 0x00 "},
    {"PC 3", &TUSBHIDForm::Button3Click, 0x30, "\twrite :\t 0x03 0x5c 0x30 0x00 0x00 "},
    {"PC 4", &TUSBHIDForm::Button4Click, 0x40, "\twrite :\t 0x03 0x5c 0x40 0x00 0x00 "},
    {"tray icon", &TUSBHIDForm::TrayIcon1Click, 0x04, "\twrite :\t 0x03 0x5c 0x04 0x00 0x00 "},
};

using FormHandlersTest = FormTest;

TEST_F(FormHandlersTest, SwitchCommandsGoOutOnlyWhileTheSwitchIsReady) {
    connect();
    for (const SwitchButton& button : kSwitchButtons) {
        SCOPED_TRACE(button.name);
        hid.writes.clear();
        view.log.clear();
        (form().*button.click)();
        ASSERT_EQ(hid.writes.size(), 1u);
        EXPECT_EQ(hid.writes[0], (Bytes{0x03, 0x5c, button.target, 0x00, 0x00}));
        EXPECT_EQ(view.log, std::vector<std::string>{button.logLine});
    }
    // Only the ready mark is taken away; the link and its handles stay open. So it is this mark
    // that holds the clicks back, not a missing handle.
    form().DeviceReady = kNoDevice;
    for (const SwitchButton& button : kSwitchButtons) {
        SCOPED_TRACE(std::string(button.name) + " while not ready");
        hid.writes.clear();
        view.log.clear();
        (form().*button.click)();
        EXPECT_TRUE(hid.writes.empty());
        // A refused click leaves no log entry either, unlike Echo, Write and the hotkeys, which
        // log what they would send even with no switch open.
        EXPECT_TRUE(view.log.empty());
    }
}

TEST_F(FormHandlersTest, ClicksWhileOffLineAreExplainedOnceUntilTheSwitchConnects) {
    form().FormCreate();
    form().FingHIDTimerTimer();
    for (const SwitchButton& button : kSwitchButtons) {
        (form().*button.click)();
    }
    // Six clicks, one notice: after the first, the others stay silent until a switch has
    // connected.
    ASSERT_EQ(notices.notices.size(), 1u);
    EXPECT_NE(notices.notices[0].find("nothing was switched: no switch is connected"),
              std::string::npos)
        << notices.notices[0];

    // Connected and lost again: the next click is explained again, with the reason of now.
    plugSwitch();
    // Connecting is what makes the next refused click worth a notice again.
    form().FingHIDTimerTimer();
    ASSERT_EQ(form().LinkState.load(), kLinkOpen);
    form().DeviceLost(form().ReadHandle.load());
    hid.allOpensFail = true;
    hid.openFailure = HidOpenError::NotPermitted;
    // This scan finds the switch but may not open it, and gives a notice of its own, the second,
    // before any click.
    form().FingHIDTimerTimer();
    ASSERT_EQ(notices.notices.size(), 2u) << "the switch's own notice";
    form().TrayIcon1Click();
    form().TrayIcon1Click();
    // Two clicks add one notice, and its text gives the present reason rather than the one told
    // the first time.
    ASSERT_EQ(notices.notices.size(), 3u);
    EXPECT_NE(notices.notices[2].find(std::string("nothing was switched: the switch is at ") +
                                      kSwitchPath + ", but this user may not open it"),
              std::string::npos)
        << notices.notices[2];
}

TEST_F(FormHandlersTest, ASendWithNoDeviceOpenOnlyLogs) {
    form().HIDEchoClick();
    EXPECT_TRUE(hid.writes.empty());
    // The entry is written whether or not there is a handle to write to, so a line in the log does
    // not prove that bytes went out.
    EXPECT_EQ(view.log, std::vector<std::string>{"\twrite :\t 0x03 0x00 0x00 0x00 0x00 "});
}

TEST_F(FormHandlersTest, TheMenuShowsTheWindowAndItsExitButtonHidesIt) {
    form().Setting1Click();
    form().Setting1Click();
    // Two clicks leave the window shown: the menu item shows it and does not toggle it.
    EXPECT_TRUE(view.shown);
    form().SettingExitClick();
    EXPECT_FALSE(view.shown);
    EXPECT_EQ(view.quits, 0);
}

TEST_F(FormHandlersTest, WriteSendsTheFieldsAndLogsThemAsRead) {
    struct Case {
        const char* fields[5];
        Bytes sent;       // empty: nothing written
        const char* log;  // null: nothing logged, an error shown instead
        const char* error;
    };
    // Each number is sent as its low byte but logged whole: 300 is 0x12c and goes out as 0x2c, and
    // -1 goes out as 0xff and is logged as 0xffffffff. Fields are decimal, so "03" is 3 and "0x10"
    // is refused, as is a number beyond the range of a 32-bit int.
    const Case cases[] = {
        {{"03", "0", "0", "0", "0"},
         {3, 0, 0, 0, 0},
         "\twrite :\t 0x03 0x00 0x00 0x00 0x00 ",
         nullptr},
        {{"3", "92", "300", "0", "0"},
         {3, 0x5c, 0x2c, 0, 0},
         "\twrite :\t 0x03 0x5c 0x12c 0x00 0x00 ",
         nullptr},
        {{"3", "-1", "0", "0", "0"},
         {3, 0xff, 0, 0, 0},
         "\twrite :\t 0x03 0xffffffff 0x00 0x00 0x00 ",
         nullptr},
        {{"3", "abc", "0", "0", "0"}, {}, nullptr, "'abc' is not a valid integer value"},
        {{"3", "0", "", "0", "0"}, {}, nullptr, "'' is not a valid integer value"},
        {{"3", "0", "0", "0x10", "0"}, {}, nullptr, "'0x10' is not a valid integer value"},
        {{"3", "0", "0", "0", "99999999999"},
         {},
         nullptr,
         "'99999999999' is not a valid integer value"},
    };
    connect();
    // In the order of the bytes sent: Edit2 holds the first byte, Edit6 the last.
    const Control fields[] = {Control::Edit2, Control::Edit3, Control::Edit4, Control::Edit5,
                              Control::Edit6};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fields[1]) + "," + c.fields[2] + "," + c.fields[3] + "," +
                     c.fields[4]);
        for (int i = 0; i < 5; ++i) {
            view.setText(fields[i], c.fields[i]);
        }
        hid.writes.clear();
        view.log.clear();
        messageBox.errors.clear();
        form().HIDWriteClick();
        if (c.log != nullptr) {
            EXPECT_EQ(hid.writes, std::vector<Bytes>{c.sent});
            EXPECT_EQ(view.log, std::vector<std::string>{c.log});
            EXPECT_TRUE(messageBox.errors.empty());
        } else {
            EXPECT_TRUE(hid.writes.empty());
            // Even with the bad number in the last field nothing is logged or sent, so all five
            // must be read before the first effect.
            EXPECT_TRUE(view.log.empty());
            EXPECT_EQ(messageBox.errors, std::vector<std::string>{c.error});
        }
    }
}

TEST_F(FormHandlersTest, WriteNeedsNoReadySwitchButAnOpenOne) {
    form().HIDWriteClick();
    EXPECT_TRUE(hid.writes.empty());
    // The fake view starts with valid numbers in the fields, so the click gets as far as its log
    // entry although no switch was ever ready.
    EXPECT_EQ(view.log.size(), 1u);
}

}  // namespace
}  // namespace sorvane::test
