// SPDX-License-Identifier: MIT
#include "device/linux/hid_device_path.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "device/linux/hidraw_listing.h"
#include "device/linux/hidraw_node.h"

namespace sorvane {
namespace {

using namespace std::string_literals;

// The '#' belongs to the suffix, so a path is built as its head, the node part and then this.
const std::string kClass = "#{4d1e55b2-f16f-11cf-88cb-001111000030}";

TEST(HidGuid, IsTheHidInterfaceClass) {
    const HidGuid guid = hidInterfaceClassGuid();
    EXPECT_EQ(guid.data1, 0x4d1e55b2u);
    EXPECT_EQ(guid.data2, 0xf16f);
    EXPECT_EQ(guid.data3, 0x11cf);
    // The last two groups of the GUID's text, 88cb and 001111000030, are stored byte by byte in
    // reading order, while the first three groups are plain numbers.
    EXPECT_EQ(guid.data4,
              (std::array<std::uint8_t, 8>{0x88, 0xcb, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}));
}

TEST(DevicePath, IsMadeInTheWindowsShapeAndReadBack) {
    struct Case {
        HidPathFields fields;
        std::string path;
    };
    // The fields are vendor, product, interface, collection and node. The node is written in
    // decimal and the rest in lower-case hex: in the last row collection 12 gives col0c and 000c,
    // while node 130 stays hidraw130. An absent interface drops the mi_ part, but interface 0
    // still gives mi_00. Collection 0 drops the col part and leaves 0000 after the node.
    const std::vector<Case> cases = {
        {{0x2101, 0x1407, 1, 2, 1},
         "\\\\?\\hid#vid_2101&pid_1407&mi_01&col02#hidraw1&0002" + kClass},
        {{0x2101, 0x1407, 0, 0, 0}, "\\\\?\\hid#vid_2101&pid_1407&mi_00#hidraw0&0000" + kClass},
        {{0xABCD, 0x00EF, std::nullopt, 0, 12},
         "\\\\?\\hid#vid_abcd&pid_00ef#hidraw12&0000" + kClass},
        {{0xF00D, 0x5A5B, 0x0A, 12, 130},
         "\\\\?\\hid#vid_f00d&pid_5a5b&mi_0a&col0c#hidraw130&000c" + kClass},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(makeHidDevicePath(c.fields), c.path);
        const auto target = parseHidDevicePath(c.path);
        ASSERT_TRUE(target);
        // Reading back is checked for node and collection only; the ids and the interface are not
        // compared.
        EXPECT_EQ(target->node, c.fields.node);
        EXPECT_EQ(target->collection, c.fields.collection);
    }
}

TEST(DevicePath, CaseDoesNotMatterWhenReadBack) {
    const auto target = parseHidDevicePath(
        "\\\\?\\HID#VID_2101&PID_1407&MI_01&COL02#HIDRAW1&0002#{4D1E55B2-F16F-11CF-88CB-"
        "001111000030}");
    ASSERT_TRUE(target);
    EXPECT_EQ(target->node, 1u);
    EXPECT_EQ(target->collection, 2u);
}

TEST(DevicePath, AnythingElseNamesNoNode) {
    const std::string head = "\\\\?\\hid#vid_2101&pid_1407&mi_01&col02#";
    // Most rows spoil one part of a path that would otherwise be read. The node number must be
    // plain digits, so a sign, a space, a slash or a leading zero refuses the whole path, and the
    // part after '&' must be exactly four hex digits. The s suffix on the NUL row keeps the text
    // after the NUL, which a plain literal would lose when made into a string.
    const std::vector<std::string> paths = {
        "",
        "hidraw1",
        "/dev/hidraw1",
        head + "hidraw1&0002",                                 // no class suffix
        "\\\\?\\usb#vid_2101&pid_1407#hidraw1&0002" + kClass,  // another device class
        head + "hidraw../../etc/passwd&0002" + kClass,
        head + "hidraw1/../../tty0&0002" + kClass,
        head + "hidraw/1&0002" + kClass,
        head + "hidraw-1&0002" + kClass,
        head + "hidraw+1&0002" + kClass,
        head + "hidraw 1&0002" + kClass,
        head + "hidraw01&0002" + kClass,
        head + "hidraw&0002" + kClass,
        head + "hidraw4294967297&0002" + kClass,  // does not fit: must not wrap to 1
        head + "hidraw1&002" + kClass,
        head + "hidraw1&00002" + kClass,
        head + "hidraw1&00g2" + kClass,
        head + "hidraw1" + kClass,
        head + "hidraw1&0002#extra" + kClass,
        head + "hidraw1&0002" + kClass + "x",
        "\\\\?\\hid#vid_2101&pid_1407#hidraw1\0&0002"s + kClass,  // a NUL inside
        "\\\\?\\hid" + kClass,  // prefix and suffix share their '#'
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(parseHidDevicePath(path));
    }
}

TEST(HidrawNodeName, OnlyTheKernelsOwnNames) {
    EXPECT_EQ(parseHidrawNodeName("hidraw0"), 0u);
    EXPECT_EQ(parseHidrawNodeName("hidraw123"), 123u);
    // 1234567890 would fit in 32 unsigned bits, so that row asks for a tighter limit than overflow
    // alone.
    for (const char* name : {"hidraw", "hidraw01", "hidraw1x", "Hidraw1", "hidraw-1", ".", "..",
                             "hidraw1234567890", "xhidraw1", "hidraw 1"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(parseHidrawNodeName(name));
    }
}

TEST(HidIdLine, GivesVendorAndProductOrNothing) {
    // HID_ID holds bus, vendor and product in hex. The ids are eight digits wide but are returned
    // as 16 bits, so 00002101 becomes 0x2101.
    const auto ids = parseHidIdFromUevent(
        "DRIVER=hid-generic\nHID_ID=0003:00002101:00001407\nHID_NAME=USBLab Emulated KVM Switch\n");
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->vendorId, 0x2101);
    EXPECT_EQ(ids->productId, 0x1407);

    // The line may be the only one, may lack its newline and may name another bus than 0003.
    const auto lower = parseHidIdFromUevent("HID_ID=0005:0000f00d:0000b01a");
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->vendorId, 0xf00d);
    EXPECT_EQ(lower->productId, 0xb01a);

    // Cut to 16 bits, 00012101 would pass for vendor 0x2101, so it has to be refused. 000000001407
    // has a fitting value but twelve digits instead of eight. The key must match in case and from
    // the start of its line, which rules out hid_id and XHID_ID.
    for (const char* uevent : {
             "",
             "DRIVER=hid-generic\nHID_NAME=x\n",
             "HID_ID=\n",
             "HID_ID=0003:00002101\n",
             "HID_ID=0003:00002101:00001407:0001\n",
             "HID_ID=0003:00012101:00001407\n",  // does not fit 16 bits
             "HID_ID=0003:00002101:000000001407\n",
             "HID_ID=0003::00001407\n",
             "HID_ID=0003:0000210g:00001407\n",
             "HID_ID=0003: 0002101:00001407\n",
             "XHID_ID=0003:00002101:00001407\n",
             "hid_id=0003:00002101:00001407\n",
         }) {
        SCOPED_TRACE(uevent);
        EXPECT_FALSE(parseHidIdFromUevent(uevent));
    }
}

TEST(ReportFilter, OtherCollectionsIdsOnly) {
    ReportDescriptorSummary descriptor;
    descriptor.usesReportIds = true;
    // Collections are counted from 1, as in the path, where 0 means none. For collection 1 the
    // others hold 3, 2 and 4; its own 2 is taken out, which leaves 3 and 4.
    descriptor.collections = {{{1, 2}}, {{3}}, {{2, 4}}};
    EXPECT_EQ(reportIdsOfOtherCollections(descriptor, 1), (std::vector<std::uint8_t>{3, 4}));
    // Id 2 is in both of the other collections but is listed once, and the result is in ascending
    // order.
    EXPECT_EQ(reportIdsOfOtherCollections(descriptor, 2), (std::vector<std::uint8_t>{1, 2, 4}));
    // An id two collections share is not foreign to either.
    EXPECT_EQ(reportIdsOfOtherCollections(descriptor, 3), (std::vector<std::uint8_t>{1, 3}));
    // No collection named, or one that does not exist: nothing is filtered.
    EXPECT_TRUE(reportIdsOfOtherCollections(descriptor, 0).empty());
    // There are three collections, so 4 is the first number past the end.
    EXPECT_TRUE(reportIdsOfOtherCollections(descriptor, 4).empty());
    // Without report ids a report has no leading id byte to filter by, so the ids still listed in
    // collections must be ignored.
    descriptor.usesReportIds = false;
    EXPECT_TRUE(reportIdsOfOtherCollections(descriptor, 1).empty());
}

}  // namespace
}  // namespace sorvane
