// SPDX-License-Identifier: MIT
// The Win32 HID layer over Wine's own HID stack, whose two virtual devices (a mouse and a
// keyboard, vendor 845e) stand in for present interfaces.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "device/windows/win32_hid_access.h"

namespace sorvane {
namespace {

using namespace std::chrono_literals;

const std::string kWineMousePrefix = "\\\\?\\hid#vid_845e&pid_0001#";

std::vector<std::string> listPaths(IHidDeviceSet& set, std::size_t& end) {
    std::vector<std::string> paths;
    for (end = 0; set.enumInterface(end) == EnumResult::Ok; ++end) {
        std::string path;
        EXPECT_TRUE(set.interfaceDetail(end, path)) << "interface " << end;
        paths.push_back(path);
    }
    return paths;
}

std::string wineMousePath(Win32HidAccess& hid) {
    auto set = hid.presentInterfaces();
    std::size_t end = 0;
    for (const std::string& path : set ? listPaths(*set, end) : std::vector<std::string>{}) {
        if (path.rfind(kWineMousePrefix, 0) == 0) {
            return path;
        }
    }
    return {};
}

TEST(Win32HidAccessTest, TheHidClassGuid) {
    Win32HidAccess hid;
    const HidGuid guid = hid.hidGuid();
    EXPECT_EQ(guid.data1, 0x4d1e55b2u);
    EXPECT_EQ(guid.data2, 0xf16f);
    EXPECT_EQ(guid.data3, 0x11cf);
    EXPECT_EQ(guid.data4,
              (std::array<std::uint8_t, 8>{0x88, 0xcb, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}));
}

TEST(Win32HidAccessTest, ListsThePresentInterfacesThenNoMoreItems) {
    Win32HidAccess hid;
    auto set = hid.presentInterfaces();
    ASSERT_NE(set, nullptr);
    std::size_t end = 0;
    const std::vector<std::string> paths = listPaths(*set, end);
    ASSERT_GE(paths.size(), 2u);
    bool mouse = false;
    bool keyboard = false;
    for (const std::string& path : paths) {
        EXPECT_EQ(path.rfind("\\\\?\\hid#", 0), 0u) << path;
        mouse = mouse || path.rfind(kWineMousePrefix, 0) == 0;
        keyboard = keyboard || path.rfind("\\\\?\\hid#vid_845e&pid_0002#", 0) == 0;
    }
    EXPECT_TRUE(mouse && keyboard);
    EXPECT_EQ(set->enumInterface(end), EnumResult::NoMoreItems);
    EXPECT_EQ(set->enumInterface(end + 7), EnumResult::NoMoreItems);
    std::string path = "untouched";
    EXPECT_FALSE(set->interfaceDetail(end, path));
}

TEST(Win32HidAccessTest, OpensOnePathTwiceAsIndependentHandles) {
    Win32HidAccess hid;
    const std::string path = wineMousePath(hid);
    ASSERT_FALSE(path.empty());
    const HidHandle a = hid.open(path);
    const HidHandle b = hid.open(path);
    ASSERT_NE(a, kInvalidHidHandle);
    ASSERT_NE(b, kInvalidHidHandle);
    EXPECT_NE(a, b);
    for (HidHandle handle : {a, b}) {
        HidAttributes attributes;
        ASSERT_TRUE(hid.attributes(handle, attributes));
        EXPECT_EQ(attributes.vendorId, 0x845e);
        EXPECT_EQ(attributes.productId, 0x0001);
        std::u16string text = u"untouched";
        hid.manufacturerString(handle, text);
        EXPECT_LE(text.size(), 255u);
    }
    hid.close(a);
    HidAttributes attributes;
    EXPECT_FALSE(hid.attributes(a, attributes)) << "a closed handle is gone";
    EXPECT_TRUE(hid.attributes(b, attributes)) << "closing one leaves the other open";
    hid.close(b);
}

TEST(Win32HidAccessTest, PathsAndHandlesThatLeadNowhere) {
    Win32HidAccess hid;
    EXPECT_EQ(hid.open("\\\\?\\hid#vid_2101&pid_1407&mi_01&col02#nothing#{4d1e55b2-f16f-11cf-"
                       "88cb-001111000030}"),
              kInvalidHidHandle);
    EXPECT_EQ(hid.open(""), kInvalidHidHandle);
    for (HidHandle unknown : {kInvalidHidHandle, HidHandle{0}, HidHandle{12345}}) {
        std::uint8_t bytes[17] = {3};
        std::uint32_t count = 99;
        HidAttributes attributes;
        std::u16string text = u"untouched";
        EXPECT_FALSE(hid.attributes(unknown, attributes));
        EXPECT_FALSE(hid.productString(unknown, text));
        EXPECT_TRUE(text.empty());
        EXPECT_FALSE(hid.write(unknown, bytes, 5, count));
        EXPECT_EQ(count, 0u);
        EXPECT_FALSE(hid.read(unknown, bytes, sizeof bytes, count));
        hid.close(unknown);  // nothing happens
    }
}

// Nobody moves Wine's virtual mouse, so a read of it waits: closing the handle from another
// thread must end that wait, or the program could not exit while the switch is silent.
TEST(Win32HidAccessTest, AWaitingReadEndsWhenItsHandleIsClosed) {
    Win32HidAccess hid;
    const std::string path = wineMousePath(hid);
    ASSERT_FALSE(path.empty());
    const HidHandle handle = hid.open(path);
    ASSERT_NE(handle, kInvalidHidHandle);
    auto reading = std::async(std::launch::async, [&] {
        std::uint8_t buffer[64];
        std::uint32_t count = 0;
        return hid.read(handle, buffer, sizeof buffer, count);
    });
    ASSERT_EQ(reading.wait_for(500ms), std::future_status::timeout) << "the read did not wait";
    hid.close(handle);
    ASSERT_EQ(reading.wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(reading.get());
}

std::vector<std::string> deviceDebugLines;

void keepDeviceDebugLines(std::string_view area, Severity severity, std::string_view text) {
    if (area == "device" && severity == Severity::Debug) {
        deviceDebugLines.emplace_back(text);
    }
}

// The command line and the tray tell a switch this user may not open from one that went
// away: the layer says which from the system's error, and the debug log says it in words.
// A device that opens but does not answer as a HID collection (here the null device; in
// the usb lab, a collection that Wine is removing) is refused as well.
TEST(Win32HidAccessTest, TellsWhyAnOpenFailed) {
    char windowsFolder[MAX_PATH] = {};
    ASSERT_GT(GetWindowsDirectoryA(windowsFolder, MAX_PATH), 0u);
    struct Case {
        std::string path;
        HidOpenError error;
        std::string reason;
    };
    // A folder cannot be opened for reading and writing: the system denies access to it as
    // it does to a device that is not this user's to open. The form is told only that the
    // open failed (its advice for a refused switch is Linux's); the log says why.
    const Case cases[] = {
        {windowsFolder, HidOpenError::Other, "access denied"},
        {"\\\\?\\hid#vid_2101&pid_1407&mi_01&col02#nothing#{4d1e55b2-f16f-11cf-88cb-"
         "001111000030}",
         HidOpenError::Other, "no such device"},
        {"\\\\.\\NUL", HidOpenError::Other, "opened, but it does not answer as a HID device"},
    };
    Win32HidAccess hid;
    EXPECT_EQ(hid.lastOpenError(), HidOpenError::None);
    const DiagnosticsSink previous = setDiagnosticsSink(keepDeviceDebugLines);
    for (const Case& c : cases) {
        deviceDebugLines.clear();
        EXPECT_EQ(hid.open(c.path), kInvalidHidHandle) << c.path;
        EXPECT_EQ(hid.lastOpenError(), c.error) << c.path;
        EXPECT_EQ(deviceDebugLines, std::vector<std::string>{"open " + c.path + ": " + c.reason});
    }
    setDiagnosticsSink(previous);

    const HidHandle opened = hid.open(wineMousePath(hid));
    ASSERT_NE(opened, kInvalidHidHandle);
    EXPECT_EQ(hid.lastOpenError(), HidOpenError::None) << "a later open that works clears it";
    hid.close(opened);
}

}  // namespace
}  // namespace sorvane
