// SPDX-License-Identifier: MIT
// The handles a HID layer hands out for its open devices. A handle is a number of our own,
// never reused, so a stale one matches nothing. Any thread may add, look up and close: each
// use holds its own reference to the device, so a device closed while another thread still
// reads it lives until that read has returned, and its system handle is never closed under it.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "device/hid_access.h"

namespace sorvane {

// Device needs interrupt(): it ends a read waiting on the device, and fails every later one.
template <typename Device>
class OpenHandleTable {
public:
    OpenHandleTable() = default;
    // Interrupts every device still open; each is let go when its last use has returned.
    ~OpenHandleTable() {
        const std::lock_guard lock(mutex_);
        for (auto& [handle, device] : devices_) {
            device->interrupt();
        }
    }
    OpenHandleTable(const OpenHandleTable&) = delete;
    OpenHandleTable& operator=(const OpenHandleTable&) = delete;

    HidHandle add(std::shared_ptr<Device> device) {
        const std::lock_guard lock(mutex_);
        const HidHandle handle = ++lastHandle_;
        devices_.emplace(handle, std::move(device));
        return handle;
    }

    // Null for a handle that is not open.
    std::shared_ptr<Device> find(HidHandle handle) {
        const std::lock_guard lock(mutex_);
        const auto it = devices_.find(handle);
        return it == devices_.end() ? nullptr : it->second;
    }

    // Takes the handle out and interrupts its device; an unknown handle is left alone. A
    // reader still inside a read holds its own reference: the device is destroyed when that
    // read has returned, never under it.
    void close(HidHandle handle) {
        std::shared_ptr<Device> closing;
        {
            const std::lock_guard lock(mutex_);
            const auto it = devices_.find(handle);
            if (it == devices_.end()) {
                return;
            }
            closing = std::move(it->second);
            devices_.erase(it);
        }
        closing->interrupt();
    }

private:
    std::mutex mutex_;
    std::map<HidHandle, std::shared_ptr<Device>> devices_;
    HidHandle lastHandle_ = 0;
};

}  // namespace sorvane
