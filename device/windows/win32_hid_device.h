// SPDX-License-Identifier: MIT
// One open HID interface: a file handle opened for overlapped I/O, so that a read waiting for
// a report can also be woken by interrupt(), from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "device/windows/hid_sdk.h"

namespace sorvane {

class Win32HidDevice {
public:
    // Null when the path cannot be opened for reading and writing; then `error`, if given,
    // is the system's error code (GetLastError) of the failure.
    static std::unique_ptr<Win32HidDevice> open(const std::string& devicePath,
                                                DWORD* error = nullptr);
    ~Win32HidDevice();
    Win32HidDevice(const Win32HidDevice&) = delete;
    Win32HidDevice& operator=(const Win32HidDevice&) = delete;

    HANDLE file() const { return file_; }

    // Each waits until the transfer is done. A read waits for one input report, until the
    // device is gone or interrupt() is called. A write is made on the UI thread: one the
    // device has not taken within kWriteLimitMs is cancelled and fails, so that a switch that
    // stops answering cannot freeze the tray, Exit or the end of the session.
    static constexpr DWORD kWriteLimitMs = 1000;
    bool write(const std::uint8_t* report, std::size_t length, std::uint32_t& written);
    bool read(std::uint8_t* buffer, std::size_t capacity, std::uint32_t& bytesRead);

    // Ends a waiting read with a failure, and fails every later read and write.
    void interrupt();

private:
    Win32HidDevice(HANDLE file, HANDLE closing);
    // Waits for a transfer that ReadFile or WriteFile began (`started` is what it returned)
    // to complete; interrupt() or `limitMs` passing cancels it, and it fails.
    bool finish(BOOL started, OVERLAPPED& overlapped, DWORD limitMs, std::uint32_t& transferred);

    HANDLE file_;
    HANDLE closing_;  // manual-reset: once set, stays set
};

}  // namespace sorvane
