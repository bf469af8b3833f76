// SPDX-License-Identifier: MIT
#include "device/windows/win32_hid_device.h"

namespace sorvane {

namespace {

// An event for one transfer, closed when the transfer is over.
class TransferEvent {
public:
    TransferEvent() : event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~TransferEvent() {
        if (event_ != nullptr) {
            CloseHandle(event_);
        }
    }
    TransferEvent(const TransferEvent&) = delete;
    TransferEvent& operator=(const TransferEvent&) = delete;
    HANDLE get() const { return event_; }

private:
    HANDLE event_;
};

}  // namespace

std::unique_ptr<Win32HidDevice> Win32HidDevice::open(const std::string& devicePath, DWORD* error) {
    // Overlapped, unlike a plain synchronous handle: a read that waits in the driver must be
    // ended when the program lets go of the handle, and only an overlapped read can be.
    const HANDLE file = CreateFileA(devicePath.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OVERLAPPED, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (error != nullptr) {
            *error = GetLastError();
        }
        return nullptr;
    }
    const HANDLE closing = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (closing == nullptr) {
        if (error != nullptr) {
            *error = GetLastError();
        }
        CloseHandle(file);
        return nullptr;
    }
    return std::unique_ptr<Win32HidDevice>(new Win32HidDevice(file, closing));
}

Win32HidDevice::Win32HidDevice(HANDLE file, HANDLE closing) : file_(file), closing_(closing) {}

Win32HidDevice::~Win32HidDevice() {
    CloseHandle(file_);
    CloseHandle(closing_);
}

void Win32HidDevice::interrupt() {
    SetEvent(closing_);
}

bool Win32HidDevice::finish(BOOL started, OVERLAPPED& overlapped, DWORD limitMs,
                            std::uint32_t& transferred) {
    DWORD count = 0;
    if (!started && GetLastError() != ERROR_IO_PENDING) {
        return false;
    }
    if (!started) {
        const HANDLE waits[] = {overlapped.hEvent, closing_};
        if (WaitForMultipleObjects(2, waits, FALSE, limitMs) != WAIT_OBJECT_0) {
            // The driver may still write into the buffer and the OVERLAPPED until the
            // cancellation is through, so wait for that before they go.
            CancelIoEx(file_, &overlapped);
            GetOverlappedResult(file_, &overlapped, &count, TRUE);
            return false;
        }
    }
    if (!GetOverlappedResult(file_, &overlapped, &count, TRUE)) {
        return false;
    }
    transferred = count;
    return true;
}

bool Win32HidDevice::write(const std::uint8_t* report, std::size_t length, std::uint32_t& written) {
    written = 0;
    TransferEvent event;
    if (event.get() == nullptr || WaitForSingleObject(closing_, 0) == WAIT_OBJECT_0) {
        return false;
    }
    OVERLAPPED overlapped{};
    overlapped.hEvent = event.get();
    const BOOL started = WriteFile(file_, report, static_cast<DWORD>(length), nullptr, &overlapped);
    return finish(started, overlapped, kWriteLimitMs, written);
}

bool Win32HidDevice::read(std::uint8_t* buffer, std::size_t capacity, std::uint32_t& bytesRead) {
    bytesRead = 0;
    TransferEvent event;
    if (event.get() == nullptr || WaitForSingleObject(closing_, 0) == WAIT_OBJECT_0) {
        return false;
    }
    OVERLAPPED overlapped{};
    overlapped.hEvent = event.get();
    const BOOL started =
        ReadFile(file_, buffer, static_cast<DWORD>(capacity), nullptr, &overlapped);
    return finish(started, overlapped, INFINITE, bytesRead);
}

}  // namespace sorvane
