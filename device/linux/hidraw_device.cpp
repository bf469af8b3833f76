// SPDX-License-Identifier: MIT
#include "device/linux/hidraw_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace sorvane {

// Opens a hidraw node together with an eventfd and moves whole reports through the pair. Reads
// sleep in poll() on both descriptors and pass over reports whose first byte is a foreign report
// id, while writes go straight to the node. interrupt() sets a flag and then signals the eventfd;
// neither is reset, so an interrupted object stays unusable and a new one must be opened.
std::unique_ptr<HidrawDevice> HidrawDevice::open(const std::filesystem::path& node,
                                                 std::vector<std::uint8_t> foreignReportIds) {
    UniqueFd device(::open(node.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY));
    if (!device.valid()) {
        return nullptr;
    }
    UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake.valid()) {
        return nullptr;
    }
    return std::unique_ptr<HidrawDevice>(
        new HidrawDevice(std::move(device), std::move(wake), std::move(foreignReportIds)));
}

HidrawDevice::HidrawDevice(UniqueFd device, UniqueFd wake,
                           std::vector<std::uint8_t> foreignReportIds)
    : device_(std::move(device)),
      wake_(std::move(wake)),
      foreignReportIds_(std::move(foreignReportIds)) {}

// With an empty list nothing is foreign, which matters for devices without report ids: there the
// first byte is data, not an id.
bool HidrawDevice::isForeign(std::uint8_t reportId) const {
    return std::find(foreignReportIds_.begin(), foreignReportIds_.end(), reportId) !=
           foreignReportIds_.end();
}

bool HidrawDevice::write(const std::uint8_t* report, std::size_t length, std::uint32_t& written) {
    written = 0;
    if (interrupted_.load() || (report == nullptr && length != 0)) {
        return false;
    }
    ssize_t n = 0;
    // EINTR means a signal arrived before anything was transferred, so repeating the call cannot
    // send the report twice.
    do {
        n = ::write(device_.get(), report, length);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        return false;
    }
    written = static_cast<std::uint32_t>(n);
    // A short write counts as failure but still reports its size: 20 of 64 bytes taken gives false
    // with `written` at 20.
    return static_cast<std::size_t>(n) == length;
}

bool HidrawDevice::read(std::uint8_t* buffer, std::size_t capacity, std::uint32_t& bytesRead) {
    bytesRead = 0;
    if (buffer == nullptr || capacity == 0) {
        return false;
    }
    while (!interrupted_.load()) {
        pollfd waits[2] = {{device_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // Tested before the device, so an interrupt wins even when a report is already waiting.
        if (waits[1].revents != 0) {
            return false;
        }
        // An unplugged hidraw node reports POLLERR|POLLHUP; its read() would fail with EIO.
        if ((waits[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            return false;
        }
        if ((waits[0].revents & POLLIN) == 0) {
            continue;
        }
        ssize_t n = 0;
        do {
            n = ::read(device_.get(), buffer, capacity);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) {
            return false;
        }
        // With report ids, one node carries the reports of all its collections.
        if (isForeign(buffer[0])) {
            // The skipped report has already been copied into `buffer`, so after a false result
            // its contents mean nothing; `bytesRead` is still 0.
            continue;
        }
        bytesRead = static_cast<std::uint32_t>(n);
        return true;
    }
    return false;
}

void HidrawDevice::interrupt() {
    // Set before the eventfd is signalled, so a reader that wakes finds it true. A reader already
    // past its flag check is caught by the eventfd instead.
    interrupted_.store(true);
    const std::uint64_t one = 1;
    // The eventfd stays readable from now on, so every later wait ends at once too.
    [[maybe_unused]] const ssize_t n = ::write(wake_.get(), &one, sizeof one);
}

}  // namespace sorvane
