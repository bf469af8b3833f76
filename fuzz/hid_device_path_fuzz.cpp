// SPDX-License-Identifier: MIT
// Device paths and hidraw node names: a path this layer accepts names exactly one node and
// collection, and every path it makes is accepted again. The first ten bytes also make a path
// from fields; the whole input is then parsed as a path and as a node name.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "device/linux/hid_device_path.h"
#include "device/linux/hidraw_node.h"
#include "fuzz/fuzz_check.h"

using sorvane::fuzz::require;

namespace {

void madePathsParseBack(const std::uint8_t* data, std::size_t size) {
    if (size < 10) {
        return;
    }
    sorvane::HidPathFields fields;
    fields.vendorId = static_cast<std::uint16_t>(data[0] | data[1] << 8);
    fields.productId = static_cast<std::uint16_t>(data[2] | data[3] << 8);
    if (data[4] & 1) {
        fields.interfaceNumber = data[5];
    }
    fields.collection = data[6];
    fields.node = static_cast<unsigned>(data[7] | data[8] << 8 | data[9] << 16);
    const auto target = sorvane::parseHidDevicePath(sorvane::makeHidDevicePath(fields));
    require(target && target->node == fields.node && target->collection == fields.collection,
            "a made path does not parse back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    madePathsParseBack(data, size);
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (const auto node = sorvane::parseHidrawNodeName(text)) {
        require(text == "hidraw" + std::to_string(*node), "a node name that is not canonical");
    }
    if (const auto target = sorvane::parseHidDevicePath(text)) {
        std::string lower(text);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
        char instance[32];
        std::snprintf(instance, sizeof instance, "%04x", target->collection);
        const std::string tail = "#hidraw" + std::to_string(target->node) + "&" + instance +
                                 "#{4d1e55b2-f16f-11cf-88cb-001111000030}";
        require(lower.ends_with(tail), "a parsed path names another node or collection");
        require(std::count(lower.begin(), lower.end(), '#') == 3, "a path with extra parts");
    }
    return 0;
}
