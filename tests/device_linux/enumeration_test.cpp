// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "device/linux/hidraw_access.h"
#include "tests/device_linux/sysfs_fixture.h"

namespace sorvane {
namespace {

namespace fs = std::filesystem;
using test::SysfsFixture;
using test::UsbHidInterface;
using Listing = std::vector<std::optional<std::string>>;

// Builds a throwaway sysfs and /dev tree, points a HidrawAccess at its two roots and compares what
// comes back with spelled-out values. The enumeration tests fill the tree, scan it through listAll
// and check the paths, their order and the entries that have no path. The identity tests go
// through identityOf, which also adds a node, opens it by its path and reads ids, version and
// strings from the handle. The expected paths come from the constants and singleKeyboardPath, so a
// change to the path format has to be made there and in the few paths written out inside tests.
const std::string kClass = "#{4d1e55b2-f16f-11cf-88cb-001111000030}";
// The mi_ part is the USB interface, and a col part appears when the node has more than one
// top-level collection. The last number repeats the collection: 0000 without a col part, 0001 and
// 0002 for col01 and col02.
const std::string kSwitchKeyboard = "\\\\?\\hid#vid_2101&pid_1407&mi_00#hidraw0&0000" + kClass;
const std::string kSwitchCol1 = "\\\\?\\hid#vid_2101&pid_1407&mi_01&col01#hidraw1&0001" + kClass;
const std::string kSwitchCol2 = "\\\\?\\hid#vid_2101&pid_1407&mi_01&col02#hidraw1&0002" + kClass;

// Every interface of one scan, in order: its path, or nothing where the detail fails.
Listing listAll(IHidAccess& hid) {
    // A null set means that the scan itself failed, which differs from a set without entries.
    // ADD_FAILURE is used because the ASSERT macros cannot leave a function that returns a value.
    auto set = hid.presentInterfaces();
    if (!set) {
        ADD_FAILURE() << "no device set";
        return {};
    }
    Listing listing;
    std::size_t index = 0;
    // Indexes run from 0 without gaps, so the first result other than Ok ends the walk. The check
    // after the loop then tells a normal end from an error.
    for (; set->enumInterface(index) == EnumResult::Ok; ++index) {
        std::string path;
        // A failing detail still takes a slot, so positions in the listing match the scan's
        // indexes. The call fills path before the optional copies it.
        listing.push_back(set->interfaceDetail(index, path) ? std::optional(path) : std::nullopt);
    }
    EXPECT_EQ(set->enumInterface(index), EnumResult::NoMoreItems);
    return listing;
}

// Each call uses the same USB device name, so tests with several keyboards tell them apart by
// product id, which shows in the expected path.
UsbHidInterface singleKeyboard(std::uint16_t productId = 0xc31c) {
    UsbHidInterface device;
    device.vendorId = 0xf00d;
    device.productId = productId;
    device.usbDevice = "1-2";
    device.descriptor = test::switchKeyboardDescriptor();
    return device;
}

// The product id is padded to four lowercase hex digits, so 0x0001 gives pid_0001. The id text is
// 17 characters plus the terminator, well within the 32-byte buffer.
std::string singleKeyboardPath(unsigned node, std::uint16_t productId = 0xc31c) {
    char ids[32];
    std::snprintf(ids, sizeof ids, "vid_f00d&pid_%04x", productId);
    return "\\\\?\\hid#" + std::string(ids) + "#hidraw" + std::to_string(node) + "&0000" + kClass;
}

TEST(Enumeration, SwitchIsListedOncePerCollectionAndItsKeyboardOnce) {
    SysfsFixture f;
    f.addSwitch(1, 0);
    HidrawAccess hid(f.sysRoot(), f.devRoot());
    // Entries follow the node number first and the collection order within a node second: hidraw0
    // gives one path, hidraw1 gives two.
    EXPECT_EQ(listAll(hid), (Listing{kSwitchKeyboard, kSwitchCol1, kSwitchCol2}));
}

TEST(Enumeration, BusAboveTheUsbDeviceDoesNotMatter) {
    // The lab's emulated switch sits on a platform device, a desktop's on PCI.
    SysfsFixture f;
    f.addSwitch(1, 0, "1-1", "platform/dummy_hcd.0");
    HidrawAccess hid(f.sysRoot(), f.devRoot());
    EXPECT_EQ(listAll(hid), (Listing{kSwitchKeyboard, kSwitchCol1, kSwitchCol2}));
}

TEST(Enumeration, SingleInterfaceDeviceHasNoInterfaceOrCollectionPart) {
    SysfsFixture f;
    f.addUsbHid(3, singleKeyboard());
    HidrawAccess hid(f.sysRoot(), f.devRoot());
    EXPECT_EQ(listAll(hid), (Listing{singleKeyboardPath(3)}));
}

TEST(Enumeration, HidDeviceWithoutUsbParentIsListedWithoutInterface) {
    SysfsFixture f;
    test::NonUsbHidDevice remote;
    remote.descriptor = test::switchControlDescriptor();  // two collections
    f.addNonUsbHid(5, remote);
    HidrawAccess hid(f.sysRoot(), f.devRoot());
    // The collection parts come from the descriptor, so they stay although there is no USB
    // interface to name in a mi_ part.
    EXPECT_EQ(listAll(hid), (Listing{"\\\\?\\hid#vid_f00d&pid_b01a&col01#hidraw5&0001" + kClass,
                                     "\\\\?\\hid#vid_f00d&pid_b01a&col02#hidraw5&0002" + kClass}));
}

TEST(Enumeration, NodesComeInNumericOrder) {
    SysfsFixture f;
    // Added out of order, with 10 among them because sorting names as text would put hidraw10
    // before hidraw2. The product id carries the node number, so node 10 becomes 0x10a and a
    // swapped entry shows up.
    for (unsigned node : {10u, 2u, 1u}) {
        f.addUsbHid(node, singleKeyboard(static_cast<std::uint16_t>(0x100 + node)));
    }
    // Names that are not the kernel's hidraw names are no nodes.
    for (const char* stray : {"hidraw01", "hidraw2x", "input3", "hidraw"}) {
        // Each stray name links to the real hidraw1, so a scan that accepted it would find a
        // complete device and list an extra path.
        fs::create_directory_symlink("hidraw1", f.classFolder() / stray);
    }
    HidrawAccess hid(f.sysRoot(), f.devRoot());
    EXPECT_EQ(listAll(hid), (Listing{singleKeyboardPath(1, 0x101), singleKeyboardPath(2, 0x102),
                                     singleKeyboardPath(10, 0x10a)}));
}

TEST(Enumeration, MissingClassFolderIsAnEmptySet) {
    SysfsFixture f;  // no HID device at all
    HidrawAccess hid(f.sysRoot(), f.devRoot());
    auto set = hid.presentInterfaces();
    // No class folder means no devices, which is a valid empty set and not a failed scan. Asking
    // for the detail of an index past the end must fail as well.
    ASSERT_TRUE(set);
    EXPECT_EQ(set->enumInterface(0), EnumResult::NoMoreItems);
    std::string path;
    EXPECT_FALSE(set->interfaceDetail(0, path));
}

TEST(Enumeration, ClassFolderThatCannotBeReadGivesNoSet) {
    SysfsFixture f;
    // A regular file in the folder's place makes the listing fail for root too, which removing
    // permissions would not.
    SysfsFixture::writeFile(f.classFolder(), "not a folder");
    HidrawAccess hid(f.sysRoot(), f.devRoot());
    EXPECT_EQ(hid.presentInterfaces(), nullptr);

    // A file where the whole class tree should be fails the same way.
    SysfsFixture g;
    SysfsFixture::writeFile(g.sysRoot() / "class", "");
    EXPECT_EQ(HidrawAccess(g.sysRoot(), g.devRoot()).presentInterfaces(), nullptr);
}

TEST(Enumeration, NodeWithoutUsableHidIdIsListedButHasNoPath) {
    // The third entry has a vendor of 0x12101, which does not fit in 16 bits. Cutting it down
    // would give the plausible 0x2101, so the value has to be refused instead.
    const std::vector<std::optional<std::string>> uevents = {
        "DRIVER=hid-generic\nHID_NAME=x\n",
        "HID_ID=garbage\n",
        "HID_ID=0003:00012101:00001407\n",
        "",
        std::string(8000, 'x') + "\nHID_ID=0003:00002101:00001407\n",  // past the read cap
        std::nullopt,                                                  // no uevent at all
    };
    for (const auto& uevent : uevents) {
        // Cut to 40 characters so that the 8000-character entry does not flood a failure message.
        SCOPED_TRACE(uevent.value_or("<missing>").substr(0, 40));
        SysfsFixture f;
        UsbHidInterface strange = singleKeyboard();
        strange.uevent = uevent.value_or("");
        const fs::path hidDevice = f.addUsbHid(0, strange);
        if (!uevent) {
            // The device is built with a uevent first and loses it here, which keeps a missing
            // file apart from one without a usable id.
            fs::remove(hidDevice / "uevent");
        }
        // A good device at a higher node number shows that the scan continues after the bad one.
        f.addUsbHid(1, singleKeyboard(0x0001));
        HidrawAccess hid(f.sysRoot(), f.devRoot());
        // The scan goes on past the strange node.
        EXPECT_EQ(listAll(hid), (Listing{std::nullopt, singleKeyboardPath(1, 0x0001)}));
    }
}

TEST(Enumeration, NodeWithoutHidDeviceIsListedButHasNoPath) {
    SysfsFixture f;
    fs::create_directories(f.classFolder() / "hidraw4");  // a node folder with no device link
    fs::create_directory_symlink("nowhere", f.classFolder() / "hidraw7");  // dangling
    HidrawAccess hid(f.sysRoot(), f.devRoot());
    // Both names have the hidraw form, so both count as entries, but neither leads to a HID device
    // whose ids could fill a path.
    EXPECT_EQ(listAll(hid), (Listing{std::nullopt, std::nullopt}));
}

TEST(Enumeration, DescriptorWithoutCollectionsOrUnreadableListsTheNodeOnce) {
    SysfsFixture f;
    UsbHidInterface empty = singleKeyboard(0x0001);
    empty.descriptor = {};
    f.addUsbHid(0, empty);
    UsbHidInterface noCollection = singleKeyboard(0x0002);
    // The bytes hold items but open no collection, so the node falls back to a single entry
    // without a col part.
    noCollection.descriptor = test::hexBytes("05 01 09 06 85 01 c0");
    f.addUsbHid(1, noCollection);
    UsbHidInterface unreadable = singleKeyboard(0x0003);
    unreadable.descriptor = test::switchControlDescriptor();
    const fs::path hidDevice = f.addUsbHid(2, unreadable);
    fs::remove(hidDevice / "report_descriptor");
    // A folder in the file's place cannot be read as a file, even by root. The descriptor it
    // replaces has two collections, so a single plain entry proves that the fallback was taken.
    fs::create_directory(hidDevice / "report_descriptor");

    HidrawAccess hid(f.sysRoot(), f.devRoot());
    EXPECT_EQ(listAll(hid), (Listing{singleKeyboardPath(0, 0x0001), singleKeyboardPath(1, 0x0002),
                                     singleKeyboardPath(2, 0x0003)}));
}

TEST(Enumeration, InterfaceWithoutUsbDeviceAboveHasNoInterfacePart) {
    // An interface folder whose parent lacks idVendor is not taken for a USB device.
    SysfsFixture f;
    f.addSwitch(1, 0);
    // The path must match the fixture's layout, as fs::remove does not complain about a missing
    // file. The vendor and product ids still appear in the expected paths, so they do not depend
    // on idVendor.
    fs::remove(f.sysRoot() / "devices/pci0000:00/0000:00:14.0/usb1/1-1/idVendor");
    HidrawAccess hid(f.sysRoot(), f.devRoot());
    EXPECT_EQ(listAll(hid), (Listing{"\\\\?\\hid#vid_2101&pid_1407#hidraw0&0000" + kClass,
                                     "\\\\?\\hid#vid_2101&pid_1407&col01#hidraw1&0001" + kClass,
                                     "\\\\?\\hid#vid_2101&pid_1407&col02#hidraw1&0002" + kClass}));
}

// Identity needs an open handle; a pseudo-terminal stands in for the node.
struct Identity {
    // Each call's result is kept beside its output, so a test can check that a failed call also
    // cleared its string.
    bool attributesOk = false;
    HidAttributes attributes;
    bool manufacturerOk = false;
    std::u16string manufacturer;
    bool productOk = false;
    std::u16string product;
};

// The caller must have added the sysfs device for this node already, and path must name the same
// node. A failed open is recorded without stopping, since the function has to return a value.
Identity identityOf(SysfsFixture& f, unsigned node, const std::string& path) {
    f.addPtyNode(node);
    HidrawAccess hid(f.sysRoot(), f.devRoot());
    const HidHandle handle = hid.open(path);
    EXPECT_NE(handle, kInvalidHidHandle) << path;
    Identity id;
    id.attributesOk = hid.attributes(handle, id.attributes);
    // Preset text shows that the call overwrites its output even when it fails: the tests for
    // absent strings expect an empty string here.
    id.manufacturer = u"stale";
    id.manufacturerOk = hid.manufacturerString(handle, id.manufacturer);
    id.product = u"stale";
    id.productOk = hid.productString(handle, id.product);
    hid.close(handle);
    return id;
}

TEST(Identity, SwitchGivesIdsVersionAndStrings) {
    SysfsFixture f;
    f.addSwitch(1, 0);
    const Identity id = identityOf(f, 1, kSwitchCol2);
    ASSERT_TRUE(id.attributesOk);
    EXPECT_EQ(id.attributes.vendorId, 0x2101);
    EXPECT_EQ(id.attributes.productId, 0x1407);
    EXPECT_EQ(id.attributes.versionNumber, 0x0100);
    EXPECT_TRUE(id.manufacturerOk);
    EXPECT_EQ(id.manufacturer, u"USBLab");
    EXPECT_TRUE(id.productOk);
    EXPECT_EQ(id.product, u"Emulated KVM Switch");
}

TEST(Identity, MissingOrBadAttributes) {
    SysfsFixture f;
    UsbHidInterface device = singleKeyboard();
    device.bcdDevice = std::nullopt;
    device.manufacturer = std::nullopt;
    // The byte 0xff cannot occur in UTF-8, so the string is refused as a whole. The space after it
    // also ends the hex escape, which would otherwise swallow the b.
    device.product = "Bad \xff byte";
    f.addUsbHid(0, device);
    const Identity id = identityOf(f, 0, singleKeyboardPath(0));
    ASSERT_TRUE(id.attributesOk);
    EXPECT_EQ(id.attributes.vendorId, 0xf00d);
    // A missing version leaves the attributes call successful and reads as 0, while a missing
    // string makes its own call fail.
    EXPECT_EQ(id.attributes.versionNumber, 0);
    EXPECT_FALSE(id.manufacturerOk);
    EXPECT_EQ(id.manufacturer, u"");
    EXPECT_FALSE(id.productOk);
    EXPECT_EQ(id.product, u"");
}

TEST(Identity, StringsAreUtf16AndCut) {
    SysfsFixture f;
    UsbHidInterface device = singleKeyboard();
    // The last two bytes are one UTF-8 character and must become the single UTF-16 unit 0x00e9.
    device.manufacturer = "Fabriqu\xc3\xa9";
    // Of 300 characters the first 255 are kept, and the call still reports success.
    device.product = std::string(300, 'p');
    f.addUsbHid(0, device);
    const Identity id = identityOf(f, 0, singleKeyboardPath(0));
    EXPECT_TRUE(id.manufacturerOk);
    EXPECT_EQ(id.manufacturer, u"Fabriqu\u00e9");
    EXPECT_TRUE(id.productOk);
    EXPECT_EQ(id.product, std::u16string(255, u'p'));
}

TEST(Identity, DeviceWithoutUsbParentHasVersionZeroAndNoStrings) {
    SysfsFixture f;
    test::NonUsbHidDevice remote;
    remote.descriptor = test::switchKeyboardDescriptor();
    f.addNonUsbHid(5, remote);
    // The one-collection descriptor gives a path without a col part. The ids are known without a
    // USB device above, but version and strings are not.
    const Identity id = identityOf(f, 5, "\\\\?\\hid#vid_f00d&pid_b01a#hidraw5&0000" + kClass);
    ASSERT_TRUE(id.attributesOk);
    EXPECT_EQ(id.attributes.vendorId, 0xf00d);
    EXPECT_EQ(id.attributes.productId, 0xb01a);
    EXPECT_EQ(id.attributes.versionNumber, 0);
    EXPECT_FALSE(id.manufacturerOk);
    EXPECT_FALSE(id.productOk);
    EXPECT_EQ(id.product, u"");
}

}  // namespace
}  // namespace sorvane
