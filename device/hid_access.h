// SPDX-License-Identifier: MIT
// The HID operations the device link relies on: list the present HID interfaces with a
// device path each, open a path, query ids and strings, write one output report and block
// on reading one input report. Each platform provides one implementation; tests use a fake.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace sorvane {

// Class GUID of HID device interfaces, in the layout Windows uses.
struct HidGuid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};
};

struct HidAttributes {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t versionNumber = 0;
};

// A device handle. Plain integer so it can be shared with the reader thread atomically.
using HidHandle = std::intptr_t;
inline constexpr HidHandle kInvalidHidHandle = -1;

// Why taking an interface out of a device set did not give one.
enum class EnumResult {
    Ok,
    NoMoreItems,  // the index is past the end of the set
    OtherError,   // anything else: the scan stops after this pass
};

// One scan's snapshot of the present HID interfaces. Released when destroyed.
class IHidDeviceSet {
public:
    virtual ~IHidDeviceSet() = default;
    // Is there an interface at this index?
    virtual EnumResult enumInterface(std::size_t index) = 0;
    // The device path of the interface at this index, Win32 device prefix (\\?\) included.
    // False when the detail cannot be had.
    virtual bool interfaceDetail(std::size_t index, std::string& devicePath) = 0;
};

// Why an open() failed, as far as the system tells.
enum class HidOpenError {
    None,
    NotPermitted,  // the device is there, but this user may not open it
    Other,
};

class IHidAccess {
public:
    virtual ~IHidAccess() = default;

    virtual HidGuid hidGuid() = 0;
    // The present HID interfaces, or null when the set cannot be had at all.
    virtual std::unique_ptr<IHidDeviceSet> presentInterfaces() = 0;

    // Opens a device path for reading and writing; each call gives an independent handle.
    virtual HidHandle open(const std::string& devicePath) = 0;
    virtual void close(HidHandle handle) = 0;
    // Why the latest open() failed, so that a one-shot command can tell missing access rights
    // from a device that went away. Layers that cannot tell say Other.
    virtual HidOpenError lastOpenError() { return HidOpenError::Other; }
    // How the user finds a device path's device on this system, e.g. its device file.
    virtual std::string nodeForUser(const std::string& devicePath) { return devicePath; }

    virtual bool attributes(HidHandle handle, HidAttributes& out) = 0;
    // Strings as the device gives them (UTF-16), at most 255 code units.
    virtual bool manufacturerString(HidHandle handle, std::u16string& out) = 0;
    virtual bool productString(HidHandle handle, std::u16string& out) = 0;

    // Sends one output report, report id first. Blocks until the driver has taken it.
    virtual bool write(HidHandle handle, const std::uint8_t* report, std::size_t length,
                       std::uint32_t& written) = 0;
    // Blocks until one input report arrives and copies it (report id first, at most
    // `capacity` bytes). False once the device is gone, and also when another thread
    // closes the handle while this call waits.
    virtual bool read(HidHandle handle, std::uint8_t* buffer, std::size_t capacity,
                      std::uint32_t& bytesRead) = 0;
};

}  // namespace sorvane
