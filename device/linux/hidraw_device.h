// SPDX-License-Identifier: MIT
// One open hidraw node: blocking report I/O that another thread can interrupt.
//
// close() on a descriptor does not wake a thread blocked in read() on Linux, and closing it
// while another thread still polls it would let a later open() reuse the number under that
// thread. So the reader waits in poll() on the device and on a wake-up eventfd, and the
// descriptors are closed only when the object is destroyed, i.e. when the last holder of the
// shared_ptr lets go.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "device/linux/unique_fd.h"

namespace sorvane {

class HidrawDevice {
public:
    // Opens the node read-write. `foreignReportIds` are report ids to pass over when reading
    // (those of the node's other top-level collections). Null when the node or the wake-up
    // descriptor cannot be opened.
    static std::unique_ptr<HidrawDevice> open(const std::filesystem::path& node,
                                              std::vector<std::uint8_t> foreignReportIds);

    HidrawDevice(const HidrawDevice&) = delete;
    HidrawDevice& operator=(const HidrawDevice&) = delete;

    // One write() of the report as given. True when all of it was taken.
    bool write(const std::uint8_t* report, std::size_t length, std::uint32_t& written);

    // Waits for one report and copies at most `capacity` bytes of it. False when the device
    // is gone (hang-up, error, a failed or empty read) or once interrupt() was called.
    bool read(std::uint8_t* buffer, std::size_t capacity, std::uint32_t& bytesRead);

    // Makes every waiting and later read() and write() fail. Safe from any thread.
    void interrupt();

private:
    HidrawDevice(UniqueFd device, UniqueFd wake, std::vector<std::uint8_t> foreignReportIds);
    bool isForeign(std::uint8_t reportId) const;

    const UniqueFd device_;
    const UniqueFd wake_;
    const std::vector<std::uint8_t> foreignReportIds_;
    std::atomic<bool> interrupted_{false};
};

}  // namespace sorvane
