// SPDX-License-Identifier: MIT
// One scan's snapshot of the HID interfaces behind the hidraw nodes.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/hid_access.h"

namespace sorvane {

class HidrawDeviceSet final : public IHidDeviceSet {
public:
    // One entry per listed interface; an entry without a path is an interface whose detail
    // cannot be had (its HID ids are unknown).
    explicit HidrawDeviceSet(std::vector<std::optional<std::string>> paths);

    // Scans <sys>/class/hidraw now. Null when the class folder exists but cannot be read.
    static std::unique_ptr<HidrawDeviceSet> scan(const std::filesystem::path& sysRoot);

    EnumResult enumInterface(std::size_t index) override;
    bool interfaceDetail(std::size_t index, std::string& devicePath) override;

    const std::vector<std::optional<std::string>>& paths() const { return paths_; }

private:
    std::vector<std::optional<std::string>> paths_;
};

}  // namespace sorvane
