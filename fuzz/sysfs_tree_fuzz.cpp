// SPDX-License-Identifier: MIT
// A whole hidraw node as sysfs and /dev show it, with every attribute the layer reads taken
// from the input: the HID device's uevent and report descriptor, the USB interface's number,
// the USB device's ids, interface count, version and strings, and the input report that a
// read of the node returns. The tree is the switch's; the listing, opening, identity and a
// read of each listed interface must not fault, and every listed path must lead back to its
// node.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "device/linux/hid_device_path.h"
#include "device/linux/hidraw_access.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_folder.h"
#include "tests/device_linux/sysfs_fixture.h"

using sorvane::fuzz::require;
namespace fs = std::filesystem;

namespace {

struct Tree {
    Tree() {
        fixture.addSwitch(1, 0);
        hidDevice = fs::canonical(fixture.classFolder() / "hidraw1" / "device");
        usbInterface = hidDevice.parent_path();
        usbDevice = usbInterface.parent_path();
        node = fixture.devRoot() / "hidraw1";
    }
    sorvane::test::SysfsFixture fixture;
    fs::path hidDevice;
    fs::path usbInterface;
    fs::path usbDevice;
    fs::path node;
};

Tree& tree() {
    static Tree* const instance = [] {
        // The fixture makes its folder under $TMPDIR; keep it inside this target's own.
        ::setenv("TMPDIR", sorvane::fuzz::scratchFolder().c_str(), 1);
        return new Tree;
    }();
    return *instance;
}

void write(const fs::path& file, FuzzedDataProvider& input) {
    sorvane::test::SysfsFixture::writeFile(file, input.ConsumeRandomLengthString(4200));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Tree& t = tree();
    FuzzedDataProvider input(data, size);
    write(t.hidDevice / "uevent", input);
    write(t.hidDevice / "report_descriptor", input);
    write(t.usbInterface / "bInterfaceNumber", input);
    write(t.usbDevice / "idVendor", input);
    write(t.usbDevice / "bNumInterfaces", input);
    write(t.usbDevice / "bcdDevice", input);
    write(t.usbDevice / "manufacturer", input);
    write(t.usbDevice / "product", input);
    write(t.node, input);

    sorvane::HidrawAccess hid(t.fixture.sysRoot(), t.fixture.devRoot());
    const auto set = hid.presentInterfaces();
    require(set != nullptr, "the class folder could not be listed");
    for (std::size_t i = 0; set->enumInterface(i) == sorvane::EnumResult::Ok; ++i) {
        std::string path;
        if (!set->interfaceDetail(i, path)) {
            continue;
        }
        require(sorvane::parseHidDevicePath(path).has_value(), "a listed path does not parse");
        const sorvane::HidHandle handle = hid.open(path);
        if (handle == sorvane::kInvalidHidHandle) {
            continue;
        }
        sorvane::HidAttributes attributes;
        hid.attributes(handle, attributes);
        std::u16string text;
        hid.manufacturerString(handle, text);
        require(text.size() <= 255, "a device string longer than a HID string");
        hid.productString(handle, text);
        require(text.size() <= 255, "a device string longer than a HID string");
        std::uint8_t report[17];
        std::uint32_t got = 0;
        if (hid.read(handle, report, sizeof report, got)) {
            require(got >= 1 && got <= sizeof report, "a read longer than its buffer");
        }
        hid.close(handle);
    }
    return 0;
}
