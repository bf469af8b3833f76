// SPDX-License-Identifier: MIT
#include "device/linux/hidraw_device_set.h"

#include "device/linux/hidraw_listing.h"
#include "device/linux/hidraw_node.h"

namespace sorvane {

// Takes one snapshot of the hidraw nodes and serves it by index. scan() turns each node into one
// path per listed collection, in ascending node order, and nothing is re-read afterwards, so
// indexes stay stable while devices come and go.
HidrawDeviceSet::HidrawDeviceSet(std::vector<std::optional<std::string>> paths)
    : paths_(std::move(paths)) {}

std::unique_ptr<HidrawDeviceSet> HidrawDeviceSet::scan(const std::filesystem::path& sysRoot) {
    const auto nodes = listHidrawNodes(sysRoot);
    if (!nodes) {
        return nullptr;
    }
    std::vector<std::optional<std::string>> paths;
    for (unsigned node : *nodes) {
        const HidrawNodeInfo info = readHidrawNode(sysRoot, node);
        for (unsigned collection : listedCollections(info)) {
            paths.push_back(devicePathOf(info, collection));
        }
    }
    return std::make_unique<HidrawDeviceSet>(std::move(paths));
}

EnumResult HidrawDeviceSet::enumInterface(std::size_t index) {
    return index < paths_.size() ? EnumResult::Ok : EnumResult::NoMoreItems;
}

bool HidrawDeviceSet::interfaceDetail(std::size_t index, std::string& devicePath) {
    // An index that enumInterface() accepts can still fail here, when the node's ids were unknown
    // at scan time.
    if (index >= paths_.size() || !paths_[index]) {
        return false;
    }
    devicePath = *paths_[index];
    return true;
}

}  // namespace sorvane
