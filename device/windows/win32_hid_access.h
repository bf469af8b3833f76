// SPDX-License-Identifier: MIT
// The HID operations over the Windows HID stack: SetupAPI for the present interfaces, the HID
// class library for ids and strings, and overlapped file I/O for the reports.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "device/hid_access.h"
#include "device/open_handle_table.h"

namespace sorvane {

class Win32HidDevice;

class Win32HidAccess final : public IHidAccess {
public:
    Win32HidAccess();
    // Wakes every read still waiting; each handle is let go when its last use has returned.
    ~Win32HidAccess() override;
    Win32HidAccess(const Win32HidAccess&) = delete;
    Win32HidAccess& operator=(const Win32HidAccess&) = delete;

    HidGuid hidGuid() override;
    std::unique_ptr<IHidDeviceSet> presentInterfaces() override;

    HidHandle open(const std::string& devicePath) override;
    // May be called while another thread reads the same handle: that read returns false.
    void close(HidHandle handle) override;
    // NotPermitted when the system denied access to the device (ERROR_ACCESS_DENIED).
    HidOpenError lastOpenError() override;

    bool attributes(HidHandle handle, HidAttributes& out) override;
    bool manufacturerString(HidHandle handle, std::u16string& out) override;
    bool productString(HidHandle handle, std::u16string& out) override;

    bool write(HidHandle handle, const std::uint8_t* report, std::size_t length,
               std::uint32_t& written) override;
    bool read(HidHandle handle, std::uint8_t* buffer, std::size_t capacity,
              std::uint32_t& bytesRead) override;

private:
    void setLastOpenError(HidOpenError error);

    OpenHandleTable<Win32HidDevice> handles_;
    std::mutex mutex_;  // for lastOpenError_
    HidOpenError lastOpenError_ = HidOpenError::None;
};

}  // namespace sorvane
