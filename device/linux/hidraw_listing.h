// SPDX-License-Identifier: MIT
// How a hidraw node is listed as HID interfaces: once per top-level collection of its report
// descriptor, as Windows lists them, or once when there is at most one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/linux/hidraw_node.h"

namespace sorvane {

// Two digits name a collection, so a node is listed with its first 255 collections at most.
inline constexpr unsigned kMaxListedCollections = 255;

// The collection numbers the node is listed with, in descriptor order: {1, 2, ...} when the
// descriptor has several top-level collections, {0} (no collection named) otherwise.
std::vector<unsigned> listedCollections(const HidrawNodeInfo& node);

// The device path of one listed interface of the node; nothing when the node's ids are not
// known or the collection is not one it is listed with.
std::optional<std::string> devicePathOf(const HidrawNodeInfo& node, unsigned collection);

// Report ids that belong only to other top-level collections than `collection` (1-based):
// input reports starting with one of them are not meant for that collection's reader.
// Empty when the descriptor uses no report ids or no collection is named.
std::vector<std::uint8_t> reportIdsOfOtherCollections(const ReportDescriptorSummary& descriptor,
                                                      unsigned collection);

}  // namespace sorvane
