// SPDX-License-Identifier: MIT
// One hidraw node as sysfs describes it. Everything is found by walking up from the node's
// HID device: its parent is the USB interface when it has a bInterfaceNumber, and that
// interface's parent the USB device. No fixed path prefix is assumed, since the bus above
// differs from machine to machine (PCI, platform, virtual).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/linux/report_descriptor.h"

namespace sorvane {

struct HidIds {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
};

struct HidrawNodeInfo {
    unsigned node = 0;                        // N of hidrawN
    std::optional<HidIds> ids;                // from HID_ID; nothing when it is not usable
    bool onUsb = false;                       // a USB interface and device sit above it
    std::uint8_t interfaceNumber = 0;         // bInterfaceNumber, when onUsb
    unsigned usbInterfaceCount = 0;           // bNumInterfaces of the device, when onUsb
    std::uint16_t bcdDevice = 0;              // 0 when absent
    std::optional<std::string> manufacturer;  // sysfs text without its line feed
    std::optional<std::string> product;
    ReportDescriptorSummary descriptor;  // no collections when it cannot be read
};

// Node numbers under <sys>/class/hidraw in ascending order. An empty list when the folder
// does not exist; nothing when it exists but cannot be read.
std::optional<std::vector<unsigned>> listHidrawNodes(const std::filesystem::path& sysRoot);

// Reads what sysfs says about hidrawN now. Missing parts stay at their defaults.
HidrawNodeInfo readHidrawNode(const std::filesystem::path& sysRoot, unsigned node);

// Vendor and product from the HID_ID line of a HID device's uevent
// ("HID_ID=0003:00002101:00001407"). Nothing when the line is absent or malformed, or an id
// does not fit 16 bits.
std::optional<HidIds> parseHidIdFromUevent(std::string_view uevent);

// "hidraw" followed by decimal digits only, as the kernel names nodes. Nothing for any other
// name, so that no path element taken from outside can climb out of a folder.
std::optional<unsigned> parseHidrawNodeName(std::string_view name);

}  // namespace sorvane
