// SPDX-License-Identifier: MIT
#include "device/switch_command.h"

#include <memory>
#include <string>
#include <thread>

#include "device/reports.h"
#include "device/switch_path.h"

namespace sorvane {

// Walks the present interfaces by index for the first whose path matches the switch, then sends it
// a single report. sendSwitchCommandOnce searches, opens, waits, writes and closes in that order,
// and a failed search, open or write each has its own result. An empty path means no switch was
// found.
std::string findSwitchPath(IHidAccess& hid) {
    const std::unique_ptr<IHidDeviceSet> interfaces = hid.presentInterfaces();
    if (!interfaces) {
        return {};
    }
    std::string path;
    for (std::size_t i = 0;; ++i) {
        const EnumResult taken = interfaces->enumInterface(i);
        if (taken == EnumResult::NoMoreItems) {
            return {};
        }
        // The detail is asked for even after OtherError, so a match at that index still counts;
        // only a miss there ends the search. The prefix is dropped for the comparison alone, and
        // the returned path keeps it.
        if (interfaces->interfaceDetail(i, path) && matchesSwitch(withoutDevicePrefix(path))) {
            return path;
        }
        if (taken == EnumResult::OtherError) {
            return {};
        }
    }
}

SwitchCommandResult sendSwitchCommandOnce(IHidAccess& hid, std::uint8_t target,
                                          std::chrono::milliseconds settle,
                                          std::string* foundPath) {
    const std::string path = findSwitchPath(hid);
    if (path.empty()) {
        return SwitchCommandResult::NoSwitch;
    }
    if (foundPath != nullptr) {
        *foundPath = path;
    }
    const HidHandle handle = hid.open(path);
    if (handle == kInvalidHidHandle) {
        return hid.lastOpenError() == HidOpenError::NotPermitted ? SwitchCommandResult::NotPermitted
                                                                 : SwitchCommandResult::OpenFailed;
    }
    std::this_thread::sleep_for(settle);
    const OutReportBuffer report = switchReport(target);
    std::uint32_t written = 0;
    const bool sent = hid.write(handle, report.data(), report.size(), written);
    // Closed before the outcome is judged, so a failed write releases the handle too. A write that
    // reports fewer than the 5 bytes counts as WriteFailed.
    hid.close(handle);
    return sent && written == report.size() ? SwitchCommandResult::Sent
                                            : SwitchCommandResult::WriteFailed;
}

}  // namespace sorvane
