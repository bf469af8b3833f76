// SPDX-License-Identifier: MIT
#include "device/windows/win32_hid_access.h"

#include <cstring>
#include <string>
#include <utility>

#include "base/diagnostics.h"
#include "device/windows/hid_library.h"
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

// Why CreateFile failed, in a few words for the diagnostics.
std::string openErrorText(DWORD error) {
    switch (error) {
        case ERROR_ACCESS_DENIED:
            return "access denied";
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return "no such device";
        case ERROR_SHARING_VIOLATION:
            return "in use by another program";
        case ERROR_INVALID_NAME:
            return "not a device path";
        default:
            return "error " + std::to_string(error);
    }
}

}  // namespace

Win32HidAccess::Win32HidAccess() = default;

// The handle table wakes the reads still waiting.
Win32HidAccess::~Win32HidAccess() = default;

HidGuid Win32HidAccess::hidGuid() {
    GUID guid{};
    hidLibrary().GetHidGuid(&guid);
    HidGuid out;
    out.data1 = guid.Data1;
    out.data2 = guid.Data2;
    out.data3 = guid.Data3;
    std::memcpy(out.data4.data(), guid.Data4, out.data4.size());
    return out;
}

std::unique_ptr<IHidDeviceSet> Win32HidAccess::presentInterfaces() {
    GUID guid{};
    hidLibrary().GetHidGuid(&guid);
    return Win32HidDeviceSet::present(guid);
}

HidHandle Win32HidAccess::open(const std::string& devicePath) {
    DWORD error = ERROR_SUCCESS;
    std::shared_ptr<Win32HidDevice> device = Win32HidDevice::open(devicePath, &error);
    if (!device) {
        // A refused open is told as any other failure: what the form says of a refused
        // switch (install the udev rule) is Linux's remedy, and Windows has none to offer.
        // The reason goes to the debug log.
        setLastOpenError(HidOpenError::Other);
        diagnose("device", Severity::Debug, "open " + devicePath + ": " + openErrorText(error));
        return kInvalidHidHandle;
    }
    setLastOpenError(HidOpenError::None);
    return handles_.add(std::move(device));
}

HidOpenError Win32HidAccess::lastOpenError() {
    const std::lock_guard lock(mutex_);
    return lastOpenError_;
}

void Win32HidAccess::setLastOpenError(HidOpenError error) {
    const std::lock_guard lock(mutex_);
    lastOpenError_ = error;
}

void Win32HidAccess::close(HidHandle handle) {
    // A reader still inside read() holds its own reference: the file handle is closed when
    // that read has returned, never under it.
    handles_.close(handle);
}

bool Win32HidAccess::attributes(HidHandle handle, HidAttributes& out) {
    const auto device = handles_.find(handle);
    if (!device) {
        return false;
    }
    HIDD_ATTRIBUTES attributes{};
    attributes.Size = sizeof attributes;
    if (!hidLibrary().GetAttributes(device->file(), &attributes)) {
        return false;
    }
    out.vendorId = attributes.VendorID;
    out.productId = attributes.ProductID;
    out.versionNumber = attributes.VersionNumber;
    return true;
}

bool Win32HidAccess::manufacturerString(HidHandle handle, std::u16string& out) {
    return deviceString(handles_.find(handle).get(), hidLibrary().GetManufacturerString, out);
}

bool Win32HidAccess::productString(HidHandle handle, std::u16string& out) {
    return deviceString(handles_.find(handle).get(), hidLibrary().GetProductString, out);
}

bool Win32HidAccess::write(HidHandle handle, const std::uint8_t* report, std::size_t length,
                           std::uint32_t& written) {
    written = 0;
    const auto device = handles_.find(handle);
    return device && device->write(report, length, written);
}

bool Win32HidAccess::read(HidHandle handle, std::uint8_t* buffer, std::size_t capacity,
                          std::uint32_t& bytesRead) {
    bytesRead = 0;
    const auto device = handles_.find(handle);
    return device && device->read(buffer, capacity, bytesRead);
}

}  // namespace sorvane
