// SPDX-License-Identifier: MIT
#include "device/windows/win32_hid_access.h"

#include <cstring>
#include <utility>

#include "device/windows/hid_sdk.h"
#include "device/windows/win32_hid_device.h"
#include "device/windows/win32_hid_device_set.h"

namespace sorvane {

namespace {

// The string queries fill a buffer of 512 bytes: at most 255 characters and their NUL.
constexpr ULONG kStringBufferBytes = 512;

using StringQuery = BOOLEAN(NTAPI*)(HANDLE, PVOID, ULONG);

bool deviceString(Win32HidDevice* device, StringQuery query, std::u16string& out) {
    out.clear();
    if (device == nullptr) {
        return false;
    }
    wchar_t buffer[kStringBufferBytes / sizeof(wchar_t)] = {};
    if (!query(device->file(), buffer, kStringBufferBytes)) {
        return false;
    }
    // Whatever the driver did, the text ends inside the buffer.
    const std::size_t length = wcsnlen(buffer, std::size(buffer) - 1);
    out.assign(reinterpret_cast<const char16_t*>(buffer), length);
    return true;
}

}  // namespace

Win32HidAccess::Win32HidAccess() = default;

Win32HidAccess::~Win32HidAccess() {
    const std::lock_guard lock(mutex_);
    for (auto& [id, device] : handles_) {
        device->interrupt();
    }
}

HidGuid Win32HidAccess::hidGuid() {
    GUID guid{};
    HidD_GetHidGuid(&guid);
    HidGuid out;
    out.data1 = guid.Data1;
    out.data2 = guid.Data2;
    out.data3 = guid.Data3;
    std::memcpy(out.data4.data(), guid.Data4, out.data4.size());
    return out;
}

std::unique_ptr<IHidDeviceSet> Win32HidAccess::presentInterfaces() {
    GUID guid{};
    HidD_GetHidGuid(&guid);
    return Win32HidDeviceSet::present(guid);
}

HidHandle Win32HidAccess::open(const std::string& devicePath) {
    std::shared_ptr<Win32HidDevice> device = Win32HidDevice::open(devicePath);
    if (!device) {
        return kInvalidHidHandle;
    }
    const std::lock_guard lock(mutex_);
    const HidHandle id = ++lastHandle_;
    handles_.emplace(id, std::move(device));
    return id;
}

void Win32HidAccess::close(HidHandle handle) {
    std::shared_ptr<Win32HidDevice> closing;
    {
        const std::lock_guard lock(mutex_);
        const auto it = handles_.find(handle);
        if (it == handles_.end()) {
            return;
        }
        closing = std::move(it->second);
        handles_.erase(it);
    }
    // A reader still inside read() holds its own reference: the file handle is closed when
    // that read has returned, never under it.
    closing->interrupt();
}

std::shared_ptr<Win32HidDevice> Win32HidAccess::find(HidHandle handle) {
    const std::lock_guard lock(mutex_);
    const auto it = handles_.find(handle);
    return it == handles_.end() ? nullptr : it->second;
}

bool Win32HidAccess::attributes(HidHandle handle, HidAttributes& out) {
    const auto device = find(handle);
    if (!device) {
        return false;
    }
    HIDD_ATTRIBUTES attributes{};
    attributes.Size = sizeof attributes;
    if (!HidD_GetAttributes(device->file(), &attributes)) {
        return false;
    }
    out.vendorId = attributes.VendorID;
    out.productId = attributes.ProductID;
    out.versionNumber = attributes.VersionNumber;
    return true;
}

bool Win32HidAccess::manufacturerString(HidHandle handle, std::u16string& out) {
    return deviceString(find(handle).get(), HidD_GetManufacturerString, out);
}

bool Win32HidAccess::productString(HidHandle handle, std::u16string& out) {
    return deviceString(find(handle).get(), HidD_GetProductString, out);
}

bool Win32HidAccess::write(HidHandle handle, const std::uint8_t* report, std::size_t length,
                           std::uint32_t& written) {
    written = 0;
    const auto device = find(handle);
    return device && device->write(report, length, written);
}

bool Win32HidAccess::read(HidHandle handle, std::uint8_t* buffer, std::size_t capacity,
                          std::uint32_t& bytesRead) {
    bytesRead = 0;
    const auto device = find(handle);
    return device && device->read(buffer, capacity, bytesRead);
}

}  // namespace sorvane
