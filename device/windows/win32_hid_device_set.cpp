// SPDX-License-Identifier: MIT
#include "device/windows/win32_hid_device_set.h"

#include <cstring>
#include <vector>

#include "device/windows/hid_library.h"

namespace sorvane {

// The records' size fields are what the system checks them by: 28 and 5 bytes on 32-bit
// Windows, 32 and 8 on 64-bit.
static_assert(sizeof(SP_DEVICE_INTERFACE_DATA) == (sizeof(void*) == 4 ? 28 : 32));
static_assert(sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A) == (sizeof(void*) == 4 ? 5 : 8));

// The GUID is used twice: here it selects the interface class whose present members enter the set,
// and interfaceAt() passes it again for each enumeration.
std::unique_ptr<Win32HidDeviceSet> Win32HidDeviceSet::present(const GUID& hidGuid) {
    const HDEVINFO set = hidLibrary().GetClassDevs(&hidGuid, nullptr, nullptr,
                                                   DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    // From here the object owns the set, so the destructor never sees INVALID_HANDLE_VALUE.
    return std::unique_ptr<Win32HidDeviceSet>(new Win32HidDeviceSet(set, hidGuid));
}

Win32HidDeviceSet::Win32HidDeviceSet(HDEVINFO set, const GUID& hidGuid)
    : set_(set), guid_(hidGuid) {}

Win32HidDeviceSet::~Win32HidDeviceSet() {
    hidLibrary().DestroyDeviceInfoList(set_);
}

// Fills `data` for the zero-based index. SetupAPI rejects a record whose cbSize is not set
// beforehand.
bool Win32HidDeviceSet::interfaceAt(std::size_t index, SP_DEVICE_INTERFACE_DATA& data) {
    data = {};
    data.cbSize = sizeof(SP_DEVICE_INTERFACE_DATA);
    return hidLibrary().EnumDeviceInterfaces(set_, nullptr, &guid_, static_cast<DWORD>(index),
                                             &data) != FALSE;
}

EnumResult Win32HidDeviceSet::enumInterface(std::size_t index) {
    SP_DEVICE_INTERFACE_DATA data;
    if (interfaceAt(index, data)) {
        return EnumResult::Ok;
    }
    // Nothing may run between the failed enumeration and GetLastError(), or the end of the list
    // could pass for another error.
    return GetLastError() == ERROR_NO_MORE_ITEMS ? EnumResult::NoMoreItems : EnumResult::OtherError;
}

// On failure `devicePath` keeps its earlier value.
bool Win32HidDeviceSet::interfaceDetail(std::size_t index, std::string& devicePath) {
    SP_DEVICE_INTERFACE_DATA data;
    if (!interfaceAt(index, data)) {
        return false;
    }
    // First the size the record needs, then the record in a buffer of exactly that size.
    DWORD required = 0;
    // This call is expected to fail for want of a buffer, so its result is ignored; `required`
    // stays 0 if no size comes back.
    hidLibrary().GetDeviceInterfaceDetail(set_, &data, nullptr, 0, &required, nullptr);
    constexpr DWORD kPathOffset = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath);
    if (required <= kPathOffset) {
        return false;
    }
    // DWORD elements keep the record's size field aligned.
    std::vector<DWORD> storage((required + sizeof(DWORD) - 1) / sizeof(DWORD));
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(storage.data());
    // cbSize takes the fixed size of the structure, not `required`, which also counts the path.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
    if (!hidLibrary().GetDeviceInterfaceDetail(set_, &data, detail, required, nullptr, nullptr)) {
        return false;
    }
    const char* path = detail->DevicePath;
    // The check above keeps this subtraction from wrapping: with `required` 101 and the path at
    // offset 4, at most 97 characters are read.
    devicePath.assign(path, strnlen(path, required - kPathOffset));
    return true;
}

}  // namespace sorvane
