// SPDX-License-Identifier: MIT
// A throw-away sysfs and /dev tree in the shape the kernel makes, for tests of the hidraw
// layer and of the whole device search:
//
//   sys/class/hidraw/hidrawN -> ../../devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.1/
//                                  0003:2101:1407.0002/hidraw/hidrawN
//   .../hidraw/hidrawN/device -> ../../../0003:2101:1407.0002   (the HID device: uevent,
//                                                                report_descriptor)
//   .../1-1:1.1                  the USB interface (bInterfaceNumber)
//   .../1-1                      the USB device (idVendor, idProduct, bNumInterfaces " 2",
//                                bcdDevice, manufacturer, product)
//   dev/hidrawN                  optional: a pseudo-terminal standing in for the node
//
// Usage:
//   SysfsFixture f;
//   f.addSwitch(1);                          // hidraw0 keyboard, hidraw1 control channel
//   PtyNode& node = f.addPtyNode(1);
//   HidrawAccess hid(f.sysRoot(), f.devRoot());
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::test {

// Bytes from hex text such as "06 00 ff a1 01"; blanks are ignored.
std::vector<std::uint8_t> hexBytes(std::string_view hex);

// The switch's report descriptors: interface 0 a boot keyboard (63 bytes), interface 1 the
// two top-level collections on page FF00, report ids 1 and 3 (56 bytes).
std::vector<std::uint8_t> switchKeyboardDescriptor();
std::vector<std::uint8_t> switchControlDescriptor();

// One HID interface of a USB device. Interfaces added with the same usbDevice name belong to
// the same USB device (its attributes are written again by each).
struct UsbHidInterface {
    std::uint16_t vendorId = 0x2101;
    std::uint16_t productId = 0x1407;
    std::optional<std::uint16_t> bcdDevice = 0x0100;  // nothing: attribute absent
    std::optional<std::string> manufacturer = "USBLab";
    std::optional<std::string> product = "Emulated KVM Switch";
    std::string usbDevice = "1-1";                           // the USB device's sysfs name
    std::string hostController = "pci0000:00/0000:00:14.0";  // folders above usb1
    unsigned interfaceCount = 1;                             // bNumInterfaces
    unsigned interfaceNumber = 0;                            // bInterfaceNumber
    std::vector<std::uint8_t> descriptor;
    std::optional<std::string> uevent;  // replaces the HID device's whole uevent
};

// A HID device with no USB parent (uhid, I2C, Bluetooth).
struct NonUsbHidDevice {
    std::uint16_t bus = 0x0005;
    std::uint16_t vendorId = 0xf00d;
    std::uint16_t productId = 0xb01a;
    std::string parent = "virtual/misc/uhid";  // below sys/devices
    std::vector<std::uint8_t> descriptor;
    std::optional<std::string> uevent;
};

// The device side of a hidraw node played by a pseudo-terminal in raw mode: what the
// program writes to <dev>/hidrawN comes out here, what is sent here the program reads.
class PtyNode {
public:
    explicit PtyNode(const std::filesystem::path& nodePath);
    ~PtyNode();
    PtyNode(const PtyNode&) = delete;
    PtyNode& operator=(const PtyNode&) = delete;

    // Waits until `count` bytes written by the program have arrived, or the timeout passes;
    // gives what arrived.
    std::vector<std::uint8_t> receive(std::size_t count,
                                      std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // One write of the bytes, for the program's next read.
    void send(std::span<const std::uint8_t> bytes);
    // Closes the device side: the program's waiting and later reads fail, as on unplug.
    void unplug();

private:
    int master_ = -1;
    int slave_ = -1;  // kept open so the raw settings and pending input stay
};

class SysfsFixture {
public:
    SysfsFixture();   // a fresh folder under the temporary folder
    ~SysfsFixture();  // removes it, and closes every pseudo-terminal
    SysfsFixture(const SysfsFixture&) = delete;
    SysfsFixture& operator=(const SysfsFixture&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path sysRoot() const { return root_ / "sys"; }
    std::filesystem::path devRoot() const { return root_ / "dev"; }
    std::filesystem::path classFolder() const { return sysRoot() / "class" / "hidraw"; }

    // Adds hidrawN for one interface; gives the HID device's folder.
    std::filesystem::path addUsbHid(unsigned node, const UsbHidInterface& device);
    std::filesystem::path addNonUsbHid(unsigned node, const NonUsbHidDevice& device);

    // The composite switch as one USB device with two interfaces: interface 0 the keyboard
    // at hidraw<keyboardNode>, interface 1 the two-collection control channel at
    // hidraw<controlNode>.
    void addSwitch(unsigned controlNode = 1, unsigned keyboardNode = 0,
                   const std::string& usbDevice = "1-1",
                   const std::string& hostController = "pci0000:00/0000:00:14.0");

    // Puts a pseudo-terminal at <dev>/hidrawN. Owned by the fixture.
    PtyNode& addPtyNode(unsigned node);

    // Writes a file, making its folders.
    static void writeFile(const std::filesystem::path& path, std::string_view content);

private:
    std::filesystem::path addHidDevice(const std::filesystem::path& parent, unsigned node,
                                       std::uint16_t bus, std::uint16_t vendorId,
                                       std::uint16_t productId,
                                       const std::vector<std::uint8_t>& descriptor,
                                       const std::string& uevent);

    std::filesystem::path root_;
    unsigned hidSequence_ = 0;
    std::vector<std::unique_ptr<PtyNode>> ptys_;
};

}  // namespace sorvane::test
