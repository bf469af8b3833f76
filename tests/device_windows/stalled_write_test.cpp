// SPDX-License-Identifier: MIT
// A device that never takes a write: the write must give up by itself, or the UI thread that
// made it would stop for good. A named pipe whose other end never reads stands in for the
// device; its writes wait as a stalled HID write does.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <vector>

#include "device/windows/win32_hid_device.h"

namespace sorvane {
namespace {

using namespace std::chrono_literals;

class StalledPipe {
public:
    StalledPipe()
        : name_("\\\\.\\pipe\\sorvane-test-stall-" + std::to_string(GetCurrentProcessId())),
          server_(CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                   PIPE_TYPE_BYTE | PIPE_WAIT, 1, 1, 1, 0, nullptr)) {}
    ~StalledPipe() {
        if (server_ != INVALID_HANDLE_VALUE) {
            CloseHandle(server_);
        }
    }
    StalledPipe(const StalledPipe&) = delete;
    StalledPipe& operator=(const StalledPipe&) = delete;

    bool made() const { return server_ != INVALID_HANDLE_VALUE; }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    HANDLE server_;
};

TEST(StalledWriteTest, AWriteTheDeviceNeverTakesFailsAndFreesTheCaller) {
    StalledPipe pipe;
    ASSERT_TRUE(pipe.made());
    auto device = Win32HidDevice::open(pipe.name());
    ASSERT_NE(device, nullptr);
    // Far more than the pipe holds, so that the write waits for a reader that never comes.
    const std::vector<std::uint8_t> report(1 << 20, 0x5a);
    const auto start = std::chrono::steady_clock::now();
    auto writing = std::async(std::launch::async, [&] {
        std::uint32_t written = 99;
        const bool ok = device->write(report.data(), report.size(), written);
        return std::make_pair(ok, written);
    });
    // Generous: only a write that waits for ever fails this.
    ASSERT_EQ(writing.wait_for(30s), std::future_status::ready) << "the write never returned";
    const auto waited = std::chrono::steady_clock::now() - start;
    const auto [ok, written] = writing.get();
    EXPECT_FALSE(ok);
    EXPECT_EQ(written, 0u);
    // It did wait for the device first: a write is not given up at once.
    EXPECT_GE(waited, std::chrono::milliseconds(Win32HidDevice::kWriteLimitMs) - 50ms);
    // The handle is still usable afterwards: a later write fails the same way, it does not hang.
    std::uint32_t again = 0;
    EXPECT_FALSE(device->write(report.data(), report.size(), again));
}

}  // namespace
}  // namespace sorvane
