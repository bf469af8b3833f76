// SPDX-License-Identifier: MIT
// Device paths in the shape Windows gives HID interfaces, so that the device search matches
// them the same way on both platforms:
//   \\?\hid#vid_2101&pid_1407&mi_01&col02#hidraw1&0002#{4d1e55b2-f16f-11cf-88cb-001111000030}
// The instance part names the hidraw node and the collection, so a path leads back to both.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "device/hid_access.h"

namespace sorvane {

// The HID device-interface class GUID.
HidGuid hidInterfaceClassGuid();

struct HidPathFields {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::optional<std::uint8_t> interfaceNumber;  // only for one of several USB interfaces
    unsigned collection = 0;  // 1-based; 0 when the node has a single collection
    unsigned node = 0;        // N of hidrawN
};

// All lower case. A collection above 255 cannot be named and is never listed.
std::string makeHidDevicePath(const HidPathFields& fields);

struct HidPathTarget {
    unsigned node = 0;
    unsigned collection = 0;
};

// The node and collection a path names, read from its instance part; case does not matter.
// Nothing for any string this layer did not make in this shape.
std::optional<HidPathTarget> parseHidDevicePath(std::string_view path);

}  // namespace sorvane
