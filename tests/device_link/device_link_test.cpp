// SPDX-License-Identifier: MIT
// The search, the connection and the reader over the real hidraw layer: a fixture sysfs tree
// in the kernel's shape, and a pseudo-terminal as the switch's node.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "device/linux/hidraw_access.h"
#include "device_linux/sysfs_fixture.h"
#include "fakes/lab_switch.h"
#include "form/form_fixture.h"

namespace sorvane::test {
namespace {

using sorvane::test::PtyNode;
using sorvane::test::SysfsFixture;

const std::string kGuid = "{4d1e55b2-f16f-11cf-88cb-001111000030}";

class DeviceLinkTest : public ::testing::Test, protected FakePlatform {
protected:
    DeviceLinkTest() {
        tree.addSwitch(1, 0);
        node = &tree.addPtyNode(1);
        hid = std::make_unique<HidrawAccess>(tree.sysRoot(), tree.devRoot());
        form =
            std::make_unique<TUSBHIDForm>(formServices(*hid, (folder.path() / "s.INI").string()));
        form->FormCreate();
    }
    ~DeviceLinkTest() override { form.reset(); }

    bool logHas(const std::string& entry) const {
        return std::find(view.log.begin(), view.log.end(), entry) != view.log.end();
    }
    Bytes report(std::initializer_list<std::uint8_t> head) {
        Bytes r(17, 0);
        std::copy(head.begin(), head.end(), r.begin());
        return r;
    }

    TempFolder folder;
    SysfsFixture tree;
    PtyNode* node = nullptr;
    std::unique_ptr<HidrawAccess> hid;
    std::unique_ptr<TUSBHIDForm> form;
};

TEST_F(DeviceLinkTest, AScanFindsTheSwitchLogsItsIdentityAndSendsTheEcho) {
    form->FingHIDTimerTimer();
    std::vector<std::string> expected = {
        "HID\xE7\x9A\x84:4d1e55b2-f16f-11cf-88cb-00111100-0030\n",
        "Find USB...",
        "FIND USB:\n",
        "hid#vid_2101&pid_1407&mi_00#hidraw0&0000#" + kGuid,
        "FIND USB:\n",
        "hid#vid_2101&pid_1407&mi_01&col01#hidraw1&0001#" + kGuid,
        "FIND USB:\n",
        "hid#vid_2101&pid_1407&mi_01&col02",
        "USB HID On Line.",
    };
    const std::vector<std::string> opened = labSwitchOpenedLog();
    expected.insert(expected.end(), opened.begin(), opened.end());
    EXPECT_EQ(view.log, expected);
    EXPECT_EQ(node->receive(5), (Bytes{3, 0, 0, 0, 0}));
    EXPECT_EQ(view.trayImage, kTrayOnLine);
    EXPECT_FALSE(timer.enabled());

    form->Button_KVMClick();
    EXPECT_EQ(node->receive(5), (Bytes{0x03, 0x5c, 0x02, 0x00, 0x00}));
}

TEST_F(DeviceLinkTest, ReportsAreReadAndAnUnplugRestartsTheSearch) {
    form->FingHIDTimerTimer();
    ASSERT_EQ(form->LinkState.load(), kLinkOpen);
    node->receive(5);
    node->send(report({0x03, 0x00, 0x11, 0x22, 0x33}));
    ASSERT_TRUE(
        handover.pumpUntil([&] { return logHas("\tread  :\t 0x03 0x00 0x11 0x22 0x33 "); }));

    node->unplug();
    ASSERT_TRUE(handover.pumpUntil([&] { return form->LinkState.load() == kLinkSearching; }));
    EXPECT_TRUE(timer.enabled());
    EXPECT_EQ(view.trayImage, kTrayOffLine);
    EXPECT_EQ(form->DeviceReady, kNoDevice);

    // The next tick searches again; the node is gone with its device side.
    form->FingHIDTimerTimer();
    EXPECT_EQ(view.log.back(), "OPEN PATH ERROR");
    EXPECT_EQ(form->LinkState.load(), kLinkSearching);
}

TEST_F(DeviceLinkTest, ARescanOfTheOpenSwitchComesBackByItself) {
    form->FingHIDTimerTimer();
    node->receive(5);
    node->send(report({0x03, 0x01}));
    ASSERT_TRUE(
        handover.pumpUntil([&] { return logHas("\tread  :\t 0x03 0x01 0x00 0x00 0x00 "); }));

    form->HIDStartClick();
    form->HIDStartClick();
    form->FingHIDTimerTimer();
    EXPECT_EQ(node->receive(5), (Bytes{3, 0, 0, 0, 0}));
    // When the reader was waiting in a read of the earlier handle, closing that handle ends the
    // read as a lost device and the next tick opens the switch again; when it was between two
    // reads, it simply reads the new handle. (The exact order is shown over the fake layer.)
    handover.pumpUntil([&] { return form->LinkState.load() == kLinkSearching; },
                       std::chrono::seconds(1));
    if (form->LinkState.load() == kLinkSearching) {
        EXPECT_TRUE(timer.enabled());
        form->FingHIDTimerTimer();
        EXPECT_EQ(node->receive(5), (Bytes{3, 0, 0, 0, 0}));
    }
    ASSERT_EQ(form->LinkState.load(), kLinkOpen);
    node->send(report({0x03, 0x02}));
    ASSERT_TRUE(
        handover.pumpUntil([&] { return logHas("\tread  :\t 0x03 0x02 0x00 0x00 0x00 "); }));
}

TEST_F(DeviceLinkTest, ExitWhileTheReaderIsBlockedInARead) {
    form->FingHIDTimerTimer();
    node->receive(5);
    node->send(report({0x03}));
    ASSERT_TRUE(
        handover.pumpUntil([&] { return logHas("\tread  :\t 0x03 0x00 0x00 0x00 0x00 "); }));
    form->exit1Click();
    EXPECT_EQ(view.quits, 1);
    form.reset();  // returns once the reader, woken from its read, has ended
}

}  // namespace
}  // namespace sorvane::test
