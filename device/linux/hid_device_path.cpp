// SPDX-License-Identifier: MIT
#include "device/linux/hid_device_path.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "device/linux/hidraw_node.h"

namespace sorvane {
namespace {

// Converts between hidraw nodes and Windows-style HID device paths. makeHidDevicePath writes the
// ids for matching and puts node and collection in the instance part; parseHidDevicePath reads
// back that part alone. Parsing lower-cases its input first, so the prefix and suffix here must
// stay in lower case to match.
constexpr std::string_view kPrefix = "\\\\?\\hid#";
// Spells the same GUID as hidInterfaceClassGuid; the two must change together.
constexpr std::string_view kClassSuffix = "#{4d1e55b2-f16f-11cf-88cb-001111000030}";

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The width is a minimum padded with zeros: 0x5c at width 4 gives "005c", and a larger value is
// not cut.
std::string hex(unsigned value, int width) {
    std::array<char, 16> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%0*x", width, value);
    return buffer.data();
}

}  // namespace

HidGuid hidInterfaceClassGuid() {
    return HidGuid{0x4d1e55b2, 0xf16f, 0x11cf, {0x88, 0xcb, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
}

// Vendor 0x1000, product 0x2000, interface 1, collection 2 on node 3 give
// vid_1000&pid_2000&mi_01&col02#hidraw3&0002 between prefix and suffix. Collection 0 drops the
// &col part but still writes 0000 in the instance.
std::string makeHidDevicePath(const HidPathFields& fields) {
    std::string path(kPrefix);
    path += "vid_" + hex(fields.vendorId, 4) + "&pid_" + hex(fields.productId, 4);
    if (fields.interfaceNumber) {
        path += "&mi_" + hex(*fields.interfaceNumber, 2);
    }
    if (fields.collection != 0) {
        path += "&col" + hex(fields.collection, 2);
    }
    path += "#hidraw" + std::to_string(fields.node) + "&" + hex(fields.collection, 4);
    path += kClassSuffix;
    return path;
}

std::optional<HidPathTarget> parseHidDevicePath(std::string_view path) {
    // The views below point into this copy, so it has to outlive them.
    std::string text(path);
    std::transform(text.begin(), text.end(), text.begin(), lower);
    std::string_view rest(text);
    // The prefix ends and the suffix starts with the same '#': a path of one overlapping both
    // has neither whole, and cutting both off would run past its start.
    if (rest.size() < kPrefix.size() + kClassSuffix.size() || !rest.starts_with(kPrefix) ||
        !rest.ends_with(kClassSuffix)) {
        return std::nullopt;
    }
    rest.remove_prefix(kPrefix.size());
    rest.remove_suffix(kClassSuffix.size());

    // What is left: <hardware ids>#<instance>, with exactly one separator.
    const std::size_t hash = rest.find('#');
    if (hash == std::string_view::npos || rest.find('#', hash + 1) != std::string_view::npos) {
        return std::nullopt;
    }
    // The hardware ids before the separator are not checked.
    const std::string_view instance = rest.substr(hash + 1);

    // hidrawN&CCCC
    const std::size_t amp = instance.find('&');
    if (amp == std::string_view::npos) {
        return std::nullopt;
    }
    const auto node = parseHidrawNodeName(instance.substr(0, amp));
    const std::string_view collection = instance.substr(amp + 1);
    if (!node || collection.size() != 4) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (char c : collection) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit && !(c >= 'a' && c <= 'f')) {
            return std::nullopt;
        }
        // "00a2" runs through 0, 0, 10 and 162; four digits reach at most 65535, so this cannot
        // overflow.
        value = value * 16 + static_cast<unsigned>(digit ? c - '0' : c - 'a' + 10);
    }
    return HidPathTarget{*node, value};
}

}  // namespace sorvane
