// SPDX-License-Identifier: MIT
// One scan's set of present HID interfaces, from SetupAPI.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "device/hid_access.h"
#include "device/windows/hid_sdk.h"

namespace sorvane {

class Win32HidDeviceSet final : public IHidDeviceSet {
public:
    // The present HID interfaces, or null when SetupAPI gives no set.
    static std::unique_ptr<Win32HidDeviceSet> present(const GUID& hidGuid);
    ~Win32HidDeviceSet() override;
    Win32HidDeviceSet(const Win32HidDeviceSet&) = delete;
    Win32HidDeviceSet& operator=(const Win32HidDeviceSet&) = delete;

    EnumResult enumInterface(std::size_t index) override;
    bool interfaceDetail(std::size_t index, std::string& devicePath) override;

private:
    Win32HidDeviceSet(HDEVINFO set, const GUID& hidGuid);
    bool interfaceAt(std::size_t index, SP_DEVICE_INTERFACE_DATA& data);

    HDEVINFO set_;
    GUID guid_;
};

}  // namespace sorvane
