// SPDX-License-Identifier: MIT
// The HID operations over the kernel's hidraw interface, with everything about a device
// read from sysfs. The roots of /sys and /dev are parameters so that tests can point them at
// a fixture tree.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "device/hid_access.h"
#include "device/open_handle_table.h"

namespace sorvane {

class HidrawAccess final : public IHidAccess {
public:
    // Whether a node this user may not open is also told as a warning of the "device" area
    // (base/diagnostics.h), once per node: the tray's search retries silently, so it says so
    // itself; a command that reports the failure in its own words stays quiet here.
    enum class PermissionNotice { Print, Quiet };

    explicit HidrawAccess(std::filesystem::path sysRoot = "/sys",
                          std::filesystem::path devRoot = "/dev",
                          PermissionNotice notice = PermissionNotice::Print);
    // Closes every handle still open.
    ~HidrawAccess() override;
    HidrawAccess(const HidrawAccess&) = delete;
    HidrawAccess& operator=(const HidrawAccess&) = delete;

    HidGuid hidGuid() override;
    std::unique_ptr<IHidDeviceSet> presentInterfaces() override;

    // Accepts only a path that names a present interface as presentInterfaces() would list
    // it now; a path to a node number since reused by another device fails.
    HidHandle open(const std::string& devicePath) override;
    // May be called while another thread reads the same handle: that read returns false.
    void close(HidHandle handle) override;
    HidOpenError lastOpenError() override;
    // The hidraw device file, e.g. "/dev/hidraw3".
    std::string nodeForUser(const std::string& devicePath) override;

    bool attributes(HidHandle handle, HidAttributes& out) override;
    bool manufacturerString(HidHandle handle, std::u16string& out) override;
    bool productString(HidHandle handle, std::u16string& out) override;

    bool write(HidHandle handle, const std::uint8_t* report, std::size_t length,
               std::uint32_t& written) override;
    bool read(HidHandle handle, std::uint8_t* buffer, std::size_t capacity,
              std::uint32_t& bytesRead) override;

private:
    struct OpenHandle;
    void tellOnceAboutPermissions(unsigned node);
    void setLastOpenError(HidOpenError error);

    const std::filesystem::path sysRoot_;
    const std::filesystem::path devRoot_;
    const PermissionNotice notice_;
    OpenHandleTable<OpenHandle> handles_;
    std::mutex mutex_;  // for the two below
    HidOpenError lastOpenError_ = HidOpenError::None;
    std::set<unsigned> refusedNodes_;  // nodes the user was told could not be opened
};

}  // namespace sorvane
