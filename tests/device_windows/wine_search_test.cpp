// SPDX-License-Identifier: MIT
// The form's device search over the real Win32 HID layer: Wine lists its own two virtual
// devices, neither is the switch, and the log says so as it would on a machine without it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/windows/win32_hid_access.h"
#include "form/form_fixture.h"

namespace sorvane::test {
namespace {

TEST(WineSearchTest, AScanListsWinesDevicesAndEndsWithNoMoreUsb) {
    TempFolder folder;
    FakePlatform fakes;
    Win32HidAccess hid;
    TUSBHIDForm form(fakes.formServices(hid, (folder.path() / "s.INI").string()));
    form.FormCreate();
    form.FingHIDTimerTimer();

    const std::vector<std::string>& log = fakes.view.log;
    ASSERT_GE(log.size(), 7u);
    EXPECT_EQ(log[0], "HID\xAA\xBA:4d1e55b2-f16f-11cf-88cb-00111100-0030\n");
    EXPECT_EQ(log[1], "Find USB...");
    std::size_t wineDevices = 0;
    std::size_t i = 2;
    for (; i + 1 < log.size(); i += 2) {
        EXPECT_EQ(log[i], "FIND USB:\n");
        // The path without its "\\?\" prefix.
        EXPECT_EQ(log[i + 1].rfind("hid#", 0), 0u) << log[i + 1];
        if (log[i + 1].rfind("hid#vid_845e&pid_000", 0) == 0) {
            ++wineDevices;
        }
    }
    EXPECT_EQ(wineDevices, 2u);
    ASSERT_EQ(i, log.size() - 1);
    EXPECT_EQ(log.back(), "NO MORE USB\n");
    EXPECT_EQ(form.LinkState.load(), kLinkSearching);
    EXPECT_TRUE(fakes.timer.enabled());
    EXPECT_EQ(fakes.view.trayImage, kTrayOffLine);
}

}  // namespace
}  // namespace sorvane::test
