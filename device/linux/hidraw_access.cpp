// SPDX-License-Identifier: MIT
#include "device/linux/hidraw_access.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "device/linux/hid_device_path.h"
#include "device/linux/hidraw_device.h"
#include "device/linux/hidraw_device_set.h"
#include "device/linux/hidraw_listing.h"
#include "device/linux/hidraw_node.h"
#include "device/linux/utf16_text.h"

namespace sorvane {
namespace {

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        return lower(x) == lower(y);
    });
}

bool deviceString(const std::optional<std::string>& text, std::u16string& out) {
    out.clear();
    if (!text) {
        return false;
    }
    auto converted = hidStringFromUtf8(*text);
    if (!converted) {
        return false;
    }
    out = std::move(*converted);
    return true;
}

}  // namespace

// What a handle stands for: the open node, and the device's identity as sysfs gave it when
// the handle was opened.
struct HidrawAccess::OpenHandle {
    std::unique_ptr<HidrawDevice> io;
    HidrawNodeInfo identity;
};

HidrawAccess::HidrawAccess(std::filesystem::path sysRoot, std::filesystem::path devRoot,
                           PermissionNotice notice)
    : sysRoot_(std::move(sysRoot)), devRoot_(std::move(devRoot)), notice_(notice) {}

HidrawAccess::~HidrawAccess() {
    const std::lock_guard lock(mutex_);
    for (auto& [id, handle] : handles_) {
        handle->io->interrupt();
    }
}

HidGuid HidrawAccess::hidGuid() {
    return hidInterfaceClassGuid();
}

std::unique_ptr<IHidDeviceSet> HidrawAccess::presentInterfaces() {
    return HidrawDeviceSet::scan(sysRoot_);
}

HidHandle HidrawAccess::open(const std::string& devicePath) {
    setLastOpenError(HidOpenError::Other);
    const auto target = parseHidDevicePath(devicePath);
    if (!target) {
        return kInvalidHidHandle;
    }
    HidrawNodeInfo identity = readHidrawNode(sysRoot_, target->node);
    const auto current = devicePathOf(identity, target->collection);
    if (!current || !sameIgnoringCase(*current, devicePath)) {
        return kInvalidHidHandle;
    }
    // The node name is rebuilt from the number, so nothing from the string reaches the path.
    auto io =
        HidrawDevice::open(devRoot_ / ("hidraw" + std::to_string(target->node)),
                           reportIdsOfOtherCollections(identity.descriptor, target->collection));
    if (!io) {
        if (errno == EACCES || errno == EPERM) {
            setLastOpenError(HidOpenError::NotPermitted);
            if (notice_ == PermissionNotice::Print) {
                tellOnceAboutPermissions(target->node);
            }
        }
        return kInvalidHidHandle;
    }
    auto handle = std::make_shared<OpenHandle>(OpenHandle{std::move(io), std::move(identity)});
    const std::lock_guard lock(mutex_);
    lastOpenError_ = HidOpenError::None;
    const HidHandle id = ++lastHandle_;
    handles_.emplace(id, std::move(handle));
    return id;
}

HidOpenError HidrawAccess::lastOpenError() {
    const std::lock_guard lock(mutex_);
    return lastOpenError_;
}

void HidrawAccess::setLastOpenError(HidOpenError error) {
    const std::lock_guard lock(mutex_);
    lastOpenError_ = error;
}

std::string HidrawAccess::nodeForUser(const std::string& devicePath) {
    const std::optional<HidPathTarget> target = parseHidDevicePath(devicePath);
    if (!target) {
        return devicePath;
    }
    return (devRoot_ / ("hidraw" + std::to_string(target->node))).string();
}

void HidrawAccess::tellOnceAboutPermissions(unsigned node) {
    // The search retries every two seconds and its log is not shown, so the user hears it
    // here, once per node, with what to do about it.
    const std::lock_guard lock(mutex_);
    if (refusedNodes_.insert(node).second) {
        std::fprintf(stderr,
                     "Sorvane: the switch is at %s/hidraw%u, but this user may not open it. "
                     "Install Sorvane's udev rule and plug the switch in again "
                     "(see Troubleshooting in the README).\n",
                     devRoot_.c_str(), node);
    }
}

void HidrawAccess::close(HidHandle handle) {
    std::shared_ptr<OpenHandle> closing;
    {
        const std::lock_guard lock(mutex_);
        const auto it = handles_.find(handle);
        if (it == handles_.end()) {
            return;
        }
        closing = std::move(it->second);
        handles_.erase(it);
    }
    // A reader still inside read() holds its own reference: the descriptor is closed when
    // that read has returned, never under it.
    closing->io->interrupt();
}

std::shared_ptr<HidrawAccess::OpenHandle> HidrawAccess::find(HidHandle handle) {
    const std::lock_guard lock(mutex_);
    const auto it = handles_.find(handle);
    return it == handles_.end() ? nullptr : it->second;
}

bool HidrawAccess::attributes(HidHandle handle, HidAttributes& out) {
    const auto open = find(handle);
    if (!open || !open->identity.ids) {
        return false;
    }
    out.vendorId = open->identity.ids->vendorId;
    out.productId = open->identity.ids->productId;
    out.versionNumber = open->identity.bcdDevice;
    return true;
}

bool HidrawAccess::manufacturerString(HidHandle handle, std::u16string& out) {
    const auto open = find(handle);
    if (!open) {
        out.clear();
        return false;
    }
    return deviceString(open->identity.manufacturer, out);
}

bool HidrawAccess::productString(HidHandle handle, std::u16string& out) {
    const auto open = find(handle);
    if (!open) {
        out.clear();
        return false;
    }
    return deviceString(open->identity.product, out);
}

bool HidrawAccess::write(HidHandle handle, const std::uint8_t* report, std::size_t length,
                         std::uint32_t& written) {
    written = 0;
    const auto open = find(handle);
    return open && open->io->write(report, length, written);
}

bool HidrawAccess::read(HidHandle handle, std::uint8_t* buffer, std::size_t capacity,
                        std::uint32_t& bytesRead) {
    bytesRead = 0;
    const auto open = find(handle);
    return open && open->io->read(buffer, capacity, bytesRead);
}

}  // namespace sorvane
