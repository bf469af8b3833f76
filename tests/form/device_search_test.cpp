// SPDX-License-Identifier: MIT
// The search for the switch: what a scan logs, what it matches and what a connection does.
#include <algorithm>
#include <string>
#include <vector>

#include "form_fixture.h"

namespace sorvane::test {
namespace {

using Log = std::vector<std::string>;

// The character after "HID" is code page 950's two bytes on Windows, UTF-8 elsewhere.
#ifdef _WIN32
const std::string kGuidLine = "HID\xAA\xBA:4d1e55b2-f16f-11cf-88cb-00111100-0030\n";
#else
// The colon right after the escapes also ends the last one: a hex escape runs on through hex
// digits, and the "4d1e" that follows starts with some. The line end at the end belongs to the log
// entry.
const std::string kGuidLine = "HID\xE7\x9A\x84:4d1e55b2-f16f-11cf-88cb-00111100-0030\n";
#endif

// What the search logs about a switch it has opened, first through the write handle, then through
// the read handle. Logs are compared entry by entry, so the order here is part of what is
// expected.
const Log kIdentity = {
    "WVID\t:0X2101", "WPID\t:0X1407",
    "WSID\t:0X0100", "RVID\t:0X2101",
    "RPID\t:0X1407", "RSID\t:0X0100",
    "WVNA\t:USBLab", "WPNA\t:Emulated KVM Switch",
    "RVNA\t:USBLab", "RPNA\t:Emulated KVM Switch",
};

// Joins the parts in the order given, so that a test can put kIdentity in the middle of a longer
// expected log.
Log concat(std::initializer_list<Log> parts) {
    Log all;
    for (const Log& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

using DeviceSearchTest = FormTest;

// Whatever the reason for finding nothing, a scan has to end the same way: off-line icon, search
// still on, no path opened and no device set left alive.
TEST_F(DeviceSearchTest, LogsOfScansThatFindNoSwitch) {
    struct Case {
        const char* name;
        bool setFails;
        std::vector<FakeInterface> interfaces;
        Log expected;
    };
    // Kept without the four-character prefix, because the log shows paths without it; the case
    // below puts the prefix in front for the interface itself.
    const std::string mouse =
        "hid#vid_046d&pid_c077#hidraw2&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    // The pattern has 33 characters, so the path ending in "col0", 32 after its prefix, cannot
    // match. A path of two backslashes is shorter than the prefix and is logged as an empty entry.
    // The interface whose flag is true gives "PATH ERROR", and the scan still goes on to the end
    // of the list.
    const Case cases[] = {
        {"no HID set", true, {}, {kGuidLine, "NO USB SUPPLY"}},
        {"empty set", false, {}, {kGuidLine, "Find USB...", "SORRY NO USB\n"}},
        {"interfaces but no switch",
         false,
         {{"\\\\?\\" + mouse}, {kSwitchKeyboardPath}, {"", true}},
         {kGuidLine, "Find USB...", "FIND USB:\n", mouse, "FIND USB:\n",
          std::string(kSwitchKeyboardPath + 4), "FIND USB:\n", "PATH ERROR", "NO MORE USB\n"}},
        {"path that differs in case only",
         false,
         {{"\\\\?\\HID#VID_2101&PID_1407&MI_01&COL02#hidraw1&0002"}},
         {kGuidLine, "Find USB...", "FIND USB:\n", "HID#VID_2101&PID_1407&MI_01&COL02#hidraw1&0002",
          "NO MORE USB\n"}},
        {"path shorter than the pattern or than the prefix",
         false,
         {{"\\\\?\\hid#vid_2101&pid_1407&mi_01&col0"}, {"\\\\"}},
         {kGuidLine, "Find USB...", "FIND USB:\n", "hid#vid_2101&pid_1407&mi_01&col0",
          "FIND USB:\n", "", "NO MORE USB\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeView freshView;
        // Overwriting the fake drops the log and tray image of the case before. The form is not
        // renewed: form() builds it once, so all the cases run on the same one.
        view = freshView;
        hid.setFails = c.setFails;
        hid.interfaces = c.interfaces;
        form().FingHIDTimerTimer();
        EXPECT_EQ(view.log, c.expected);
        EXPECT_EQ(view.trayImage, kTrayOffLine);
        EXPECT_EQ(form().LinkState.load(), kLinkSearching);
        // The opened paths are not cleared between cases, so this covers the scans of the earlier
        // cases too.
        EXPECT_TRUE(hid.openedPaths.empty());
        EXPECT_EQ(hid.setsAlive(), 0);
    }
}

TEST_F(DeviceSearchTest, FindsTheSwitchPassingOverItsOtherInterfaceAndCollection) {
    plugSwitch();
    form().FormCreate();
    // Leaves only the scan's own entries to compare.
    view.log.clear();
    form().FingHIDTimerTimer();

    // Each interface gives a "FIND USB:" entry and its path. At the match the list ends with "USB
    // HID On Line." instead of "NO MORE USB", then come the identity and the first write.
    const Log expected = concat({
        {kGuidLine, "Find USB...", "FIND USB:\n", std::string(kSwitchKeyboardPath + 4),
         "FIND USB:\n", std::string(kSwitchCollection1Path + 4), "FIND USB:\n",
         "hid#vid_2101&pid_1407&mi_01&col02", "USB HID On Line."},
        kIdentity,
        {"\twrite :\t 0x03 0x00 0x00 0x00 0x00 "},
    });
    EXPECT_EQ(view.log, expected);

    // The full path, prefix included, opened twice: one handle to write, one to read.
    EXPECT_EQ(hid.openedPaths, (std::vector<std::string>{kSwitchPath, kSwitchPath}));
    // The same path was opened twice, so the two handles must differ: closing or using one must
    // not be mistaken for the other.
    EXPECT_NE(form().WriteHandle, form().ReadHandle.load());
    EXPECT_EQ(form().LinkState.load(), kLinkOpen);
    // An open switch needs no more searching, so the scan that opened it also stops the ticks.
    EXPECT_FALSE(timer.enabled());
    ASSERT_EQ(hid.writes.size(), 1u);
    EXPECT_EQ(hid.writes[0], (Bytes{0x03, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(hid.writeHandles[0], form().WriteHandle);
    EXPECT_EQ(view.trayImage, kTrayOnLine);
    EXPECT_EQ(form().DeviceReady, kDeviceReadyValue);
    EXPECT_TRUE(form().ReadThread->Started());
    EXPECT_EQ(hid.setsAlive(), 0);
}

TEST_F(DeviceSearchTest, AFailedOpenIsLoggedAndRetriedOnTheNextTick) {
    for (int failing : {1, 2}) {
        SCOPED_TRACE(failing == 1 ? "write handle fails" : "read handle fails");
        // The fake counts opens from the start of the test, so those already recorded are added:
        // in the first round 0 + 1 makes the very first open fail, which is the write handle's.
        hid.failOpenNumber = static_cast<int>(hid.openedPaths.size()) + failing;
        plugSwitch();
        form().FingHIDTimerTimer();
        EXPECT_EQ(view.log.back(), "OPEN PATH ERROR");
        EXPECT_EQ(form().LinkState.load(), kLinkSearching);
        EXPECT_EQ(form().WriteHandle, kInvalidHidHandle);
        EXPECT_EQ(form().ReadHandle.load(), kInvalidHidHandle);
        // Neither half of a connection may outlive the other. When the second open fails, the
        // first has already given a handle, and the scan must close it before the next tick tries
        // again.
        EXPECT_EQ(hid.openHandleCount(), 0) << "the handle that did open is closed";
        EXPECT_TRUE(hid.writes.empty());
        EXPECT_EQ(view.trayImage, kTrayOffLine);
        EXPECT_EQ(form().DeviceReady, kNoDevice);
        hid.failOpenNumber = -1;
    }
    // Next tick: the open works.
    timer.setEnabled(true);
    form().FingHIDTimerTimer();
    EXPECT_EQ(form().LinkState.load(), kLinkOpen);
    // FormCreate is not called in this test and the timer was switched on by hand, so it is the
    // successful open that switched it off.
    EXPECT_FALSE(timer.enabled());
}

TEST_F(DeviceSearchTest, TheTooltipsFirstLineSaysWhyTheSwitchIsOffLine) {
    // The hotkeys follow on the later lines of the tooltip. Without a line break find gives npos,
    // and substr then returns the whole text.
    const auto firstLine = [this] {
        return view.trayToolTip.substr(0, view.trayToolTip.find('\n'));
    };
    form().FormCreate();
    form().FingHIDTimerTimer();
    EXPECT_EQ(firstLine(), "Sorvane: no switch found");

    // Plugged in, but this user may not open it: its own icon, and one notice per plug-in,
    // not one per search.
    hid.allOpensFail = true;
    // The reason for the failed open decides both the tooltip's wording and the icon, so it is set
    // along with the failure.
    hid.openFailure = HidOpenError::NotPermitted;
    for (int plugIn = 1; plugIn <= 2; ++plugIn) {
        SCOPED_TRACE(plugIn);
        plugSwitch();
        // The count of off-line icons below is for this plug-in alone.
        view.trayHistory.clear();
        for (int tick = 0; tick < 3; ++tick) {
            form().FingHIDTimerTimer();
        }
        EXPECT_EQ(firstLine(),
                  "Sorvane: switch found, but this user may not open it (install "
                  "the udev rule, then plug the switch in again)");
        EXPECT_EQ(view.trayImage, kTrayNotPermitted);
        // Three scans, yet the off-line icon is set once: the first scan passes through it before
        // the open is refused, and the later ones leave the badge alone.
        EXPECT_EQ(std::count(view.trayHistory.begin(), view.trayHistory.end(), kTrayOffLine), 1)
            << "the badge stays through the searches";
        ASSERT_EQ(notices.notices.size(), static_cast<std::size_t>(plugIn));
        EXPECT_NE(notices.notices.back().find(std::string("the switch is at ") + kSwitchPath +
                                              ", but this user may not open it"),
                  std::string::npos)
            << notices.notices.back();

        // A scan that no longer finds the switch ends the refusal, which is what makes the next
        // plug-in due a notice of its own.
        hid.interfaces.clear();
        form().FingHIDTimerTimer();
        EXPECT_EQ(firstLine(), "Sorvane: no switch found");
        EXPECT_EQ(view.trayImage, kTrayOffLine);
    }

    // With the rule in place and the switch plugged in again, it connects.
    hid.allOpensFail = false;
    plugSwitch();
    form().FingHIDTimerTimer();
    EXPECT_EQ(firstLine(), "Sorvane: switch connected");
    EXPECT_EQ(view.trayImage, kTrayOnLine);
    // Still one for each of the two refused plug-ins: connecting adds none.
    EXPECT_EQ(notices.notices.size(), 2U);
}

TEST_F(DeviceSearchTest, AnEnumerationErrorEndsTheListAfterItsPass) {
    // The error comes with the first interface, which is still logged. The switch behind it is not
    // reached, and the log stops without "NO MORE USB".
    hid.interfaces = {{kSwitchKeyboardPath, false, EnumResult::OtherError}, {kSwitchPath}};
    form().FingHIDTimerTimer();
    EXPECT_EQ(view.log,
              (Log{kGuidLine, "Find USB...", "FIND USB:\n", std::string(kSwitchKeyboardPath + 4)}));
    EXPECT_EQ(form().LinkState.load(), kLinkSearching);
    EXPECT_EQ(hid.setsAlive(), 0);
}

TEST_F(DeviceSearchTest, AnOverlongPathStillMatchesByItsFirst33Characters) {
    std::string longPath = std::string(kSwitchPath) + std::string(100000, 'x');
    hid.interfaces = {{longPath}};
    form().FingHIDTimerTimer();
    EXPECT_EQ(form().LinkState.load(), kLinkOpen);
    // The path is handed to the open in full, not cut to the part that was compared.
    EXPECT_EQ(hid.openedPaths.front(), longPath);
}

TEST_F(DeviceSearchTest, DeviceStringsBecomeNarrowTextOfAtMost256Bytes) {
    plugSwitch();
    hid.manufacturer = std::u16string(300, u'\u00e9');  // two bytes each in UTF-8
    hid.product = u"bad \xD800 surrogate";
    form().FingHIDTimerTimer();
    const auto& log = view.log;
    // rfind with position 0 looks only at the start of the entry, so this is a prefix test.
    const auto wvna = std::find_if(log.begin(), log.end(),
                                   [](const std::string& e) { return e.rfind("WVNA", 0) == 0; });
    ASSERT_NE(wvna, log.end());
    // 300 characters of two bytes make 600 bytes, of which the entry keeps 256 after its label.
    EXPECT_EQ(wvna->size(), std::string("WVNA\t:").size() + 256);
    // The text that cannot be converted is dropped whole, not just its bad character: the entry is
    // the bare label.
    EXPECT_NE(std::find(log.begin(), log.end(), "WPNA\t:"), log.end());
}

TEST_F(DeviceSearchTest, StartAndStopDriveTheTimerAndLog) {
    form().FormCreate();
    EXPECT_TRUE(timer.enabled());
    EXPECT_EQ(timer.interval, 2000);
    // The button's text names what the next click will do, so it reads "Stop" while the search
    // runs.
    EXPECT_EQ(view.text(Control::HIDStart), "Stop");
    form().HIDStartClick();
    EXPECT_FALSE(timer.enabled());
    EXPECT_FALSE(view.enabled(Control::HIDWrite));
    EXPECT_EQ(view.text(Control::HIDStart), "Start");
    // Put there so that the empty log after the next click shows that starting clears it.
    view.appendLog("old");
    form().HIDStartClick();
    EXPECT_TRUE(timer.enabled());
    EXPECT_TRUE(view.log.empty());
}

// The platform's device notifications, played by the test: each burst of them brings one scan
// forward while the search runs, and none while the switch is open or the search stopped.
TEST_F(DeviceSearchTest, DeviceNotificationsBringOneScanForwardWhileSearching) {
    int scans = 0;
    // What the platform's timer does with a tick it was asked for: deliver it once.
    const auto deliverSoonTick = [&] {
        // The request is taken back before the scan runs, so one request gives one scan however
        // often this is called.
        if (timer.tickDueSoon) {
            timer.tickDueSoon = false;
            ++scans;
            form().FingHIDTimerTimer();
        }
    };
    const auto burst = [&](int count) {
        for (int i = 0; i < count; ++i) {
            form().WMDeviceChange();
        }
    };

    form().FormCreate();
    ASSERT_TRUE(timer.enabled());
    burst(1);  // another device: the scan finds no switch, and the search goes on
    deliverSoonTick();
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(view.log.back(), "SORRY NO USB\n");
    EXPECT_TRUE(timer.enabled());
    EXPECT_EQ(timer.interval, kSearchIntervalMs) << "the regular ticks stay";

    // The switch arrives with its three interfaces: one scan, the same as a tick's.
    plugSwitch();
    burst(3);
    deliverSoonTick();
    deliverSoonTick();
    // Three notifications came before the tick was delivered and made one request between them, so
    // the second delivery found nothing to do.
    EXPECT_EQ(scans, 2);
    EXPECT_EQ(form().LinkState.load(), kLinkOpen);
    ASSERT_EQ(hid.writes.size(), 1u);
    EXPECT_EQ(hid.writes[0], (Bytes{0x03, 0x00, 0x00, 0x00, 0x00}));
    const Log connectedLog = view.log;

    // While the switch is open, other devices coming and going change nothing, nor does the
    // switch's own removal until its reader's read fails.
    burst(2);
    hid.interfaces.clear();
    burst(1);
    deliverSoonTick();
    EXPECT_EQ(scans, 2);
    EXPECT_EQ(form().LinkState.load(), kLinkOpen);
    EXPECT_EQ(view.log, connectedLog);
    EXPECT_EQ(hid.openedPaths.size(), 2u);

    // Stands in for the reader, whose failed read reports the loss with the handle it was reading.
    // This, not the notification, is what starts the search again.
    form().DeviceLost(form().ReadHandle.load());
    EXPECT_TRUE(timer.enabled());
    plugSwitch();
    burst(1);
    deliverSoonTick();
    EXPECT_EQ(scans, 3);
    EXPECT_EQ(form().LinkState.load(), kLinkOpen);

    // Stopped by hand, the search stays stopped.
    form().DeviceLost(form().ReadHandle.load());
    // The button toggles. The loss just reported has restarted the search, so this click stops it.
    form().HIDStartClick();
    ASSERT_FALSE(timer.enabled());
    burst(1);
    deliverSoonTick();
    EXPECT_EQ(scans, 3);
}

}  // namespace
}  // namespace sorvane::test
