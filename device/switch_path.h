// SPDX-License-Identifier: MIT
// How the switch is told apart from every other HID interface: by its device path.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace sorvane {

// The switch's control channel: its vendor and product, USB interface 1, collection 2.
inline constexpr const char DevicePathPattern[] = "hid#vid_2101&pid_1407&mi_01&col02";
inline constexpr std::size_t kDevicePathPatternLength = sizeof(DevicePathPattern) - 1;
static_assert(kDevicePathPatternLength == 33);

// Length of the Win32 device prefix \\?\ that starts every device path.
inline constexpr std::size_t kDevicePrefixLength = 4;

// The device path without its prefix; empty for a path no longer than the prefix.
inline std::string_view withoutDevicePrefix(std::string_view devicePath) {
    return devicePath.size() > kDevicePrefixLength ? devicePath.substr(kDevicePrefixLength)
                                                   : std::string_view();
}

// True when the first 33 characters of a shortened path (prefix removed) are the pattern's,
// letter case included. A shorter path does not match.
inline bool matchesSwitch(std::string_view shortenedPath) {
    return shortenedPath.size() >= kDevicePathPatternLength &&
           std::memcmp(shortenedPath.data(), DevicePathPattern, kDevicePathPatternLength) == 0;
}

}  // namespace sorvane
