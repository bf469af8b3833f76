// SPDX-License-Identifier: MIT
#include "device/linux/hidraw_listing.h"

#include <algorithm>

#include "device/linux/hid_device_path.h"

namespace sorvane {

// Decides under which collection numbers a node appears and builds the matching paths and read
// filters. Scanning and opening both go through devicePathOf(), which checks the number against
// the listed ones, so a path is accepted on open by the same rules that produced it.
std::vector<unsigned> listedCollections(const HidrawNodeInfo& node) {
    const std::size_t count = node.descriptor.collections.size();
    if (count <= 1) {
        return {0};
    }
    std::vector<unsigned> numbers;
    for (unsigned c = 1; c <= count && c <= kMaxListedCollections; ++c) {
        numbers.push_back(c);
    }
    return numbers;
}

std::optional<std::string> devicePathOf(const HidrawNodeInfo& node, unsigned collection) {
    if (!node.ids) {
        return std::nullopt;
    }
    const auto listed = listedCollections(node);
    // Rejects 0 on a node with several collections and any other number on a node with one.
    if (std::find(listed.begin(), listed.end(), collection) == listed.end()) {
        return std::nullopt;
    }
    HidPathFields fields;
    fields.vendorId = node.ids->vendorId;
    fields.productId = node.ids->productId;
    // A device with a single interface gets a path without an interface number, as does one whose
    // interface count could not be read and stayed 0.
    if (node.onUsb && node.usbInterfaceCount > 1) {
        fields.interfaceNumber = node.interfaceNumber;
    }
    fields.collection = collection;
    fields.node = node.node;
    return makeHidDevicePath(fields);
}

std::vector<std::uint8_t> reportIdsOfOtherCollections(const ReportDescriptorSummary& descriptor,
                                                      unsigned collection) {
    const auto& collections = descriptor.collections;
    if (!descriptor.usesReportIds || collection == 0 || collection > collections.size()) {
        return {};
    }
    const auto& own = collections[collection - 1].reportIds;
    std::vector<std::uint8_t> others;
    for (std::size_t i = 0; i < collections.size(); ++i) {
        if (i == collection - 1) {
            continue;
        }
        for (std::uint8_t id : collections[i].reportIds) {
            // Ids shared with the own collection are kept readable, and duplicates are dropped.
            // With collections {1,2}, {2,3} and {3,4}, asking for collection 1 gives {3,4}.
            if (std::find(own.begin(), own.end(), id) == own.end() &&
                std::find(others.begin(), others.end(), id) == others.end()) {
                others.push_back(id);
            }
        }
    }
    return others;
}

}  // namespace sorvane
