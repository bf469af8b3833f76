// SPDX-License-Identifier: MIT
// Report descriptors come from the device. Any bytes must parse without a fault, and what the
// interface listing makes of the result must hold together: each listed collection has a path
// that leads back to it, and a collection's reader never passes over one of its own ids.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "device/linux/hid_device_path.h"
#include "device/linux/hidraw_listing.h"
#include "device/linux/report_descriptor.h"
#include "fuzz/fuzz_check.h"

using sorvane::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto summary = sorvane::parseReportDescriptor(std::span(data, size));

    for (const auto& collection : summary.collections) {
        auto ids = collection.reportIds;
        require(summary.usesReportIds || ids.empty(), "report ids without any Report ID item");
        require(std::find(ids.begin(), ids.end(), 0) == ids.end(), "report id 0 kept");
        std::sort(ids.begin(), ids.end());
        require(std::adjacent_find(ids.begin(), ids.end()) == ids.end(), "a report id twice");
    }

    sorvane::HidrawNodeInfo node;
    node.node = 7;
    node.ids = sorvane::HidIds{0x2101, 0x1407};
    node.onUsb = true;
    node.interfaceNumber = 1;
    node.usbInterfaceCount = 2;
    node.descriptor = summary;

    const auto listed = sorvane::listedCollections(node);
    require(!listed.empty() && listed.size() <= sorvane::kMaxListedCollections,
            "listed collections out of range");
    for (const unsigned collection : listed) {
        const auto path = sorvane::devicePathOf(node, collection);
        require(path.has_value(), "a listed collection has no path");
        const auto target = sorvane::parseHidDevicePath(*path);
        require(target && target->node == node.node && target->collection == collection,
                "a listed path does not lead back to its collection");
        if (collection == 0) {
            continue;
        }
        const auto& own = summary.collections[collection - 1].reportIds;
        for (const std::uint8_t id : sorvane::reportIdsOfOtherCollections(summary, collection)) {
            require(std::find(own.begin(), own.end(), id) == own.end(),
                    "a collection's own report id would be passed over");
        }
    }
    require(!sorvane::devicePathOf(node, listed.back() + 1), "a path for an unlisted collection");
    return 0;
}
