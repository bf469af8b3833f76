// SPDX-License-Identifier: MIT
#include "keys/pending_switches.h"

#include <cstdio>
#include <string>

#include "base/diagnostics.h"
#include "device/reports.h"
#include "device/switch_command.h"
#include "hotkeys/hotkey_bindings.h"

namespace sorvane {
namespace {

// Keeps each pressed hotkey in a queue until its settle time is over, then writes its report to
// the switch. hotkeyPressed() appends an entry, nextDue() tells when to wake, and sendDue()
// empties the queue from the front. An entry owns its open handle until sendDue() or the
// destructor closes it. As settle_ is the same for all, the queue is in due order as long as
// presses are handed in by time.
std::string reportText(const OutReportBuffer& report) {
    // Five bytes take 14 characters and the ending zero, well within 32.
    char text[32];
    std::snprintf(text, sizeof text, "%02x %02x %02x %02x %02x", report[0], report[1], report[2],
                  report[3], report[4]);
    return text;
}

}  // namespace

// hid_ is only a reference, so the HID layer must outlive this object.
PendingSwitches::~PendingSwitches() {
    for (const Pending& pending : pending_) {
        if (pending.handle != kInvalidHidHandle) {
            hid_.close(pending.handle);
        }
    }
}

HidHandle PendingSwitches::openSwitch() {
    const std::string path = findSwitchPath(hid_);
    return path.empty() ? kInvalidHidHandle : hid_.open(path);
}

void PendingSwitches::hotkeyPressed(std::size_t hotkey, Clock::time_point pressed) {
    // The index is later used on kHotkeyBindings unchecked, so a bad one must stop here.
    if (hotkey >= kHotkeyCount) {
        return;
    }
    // A press at 1000 ms with a settle time of 500 ms is due at 1500 ms. It is queued even when
    // the switch could not be opened.
    pending_.push_back({pressed + settle_, hotkey, openSwitch()});
}

void PendingSwitches::sendDue(Clock::time_point now) {
    while (!pending_.empty() && pending_.front().due <= now) {
        Pending pending = pending_.front();
        pending_.pop_front();
        const HotkeyBinding& binding = kHotkeyBindings[pending.hotkey];
        if (pending.handle == kInvalidHidHandle) {
            pending.handle = openSwitch();  // plugged in during the wait, perhaps
        }
        if (pending.handle == kInvalidHidHandle) {
            diagnose("keys", Severity::Warning,
                     std::string("the ") + binding.action +
                         " hotkey was pressed, but the switch cannot be reached (not plugged in, "
                         "or not open to this service)");
            // The entry has already left the queue, so this command is dropped, not tried again.
            continue;
        }
        const OutReportBuffer report = switchReport(binding.target);
        std::uint32_t written = 0;
        const bool sent = hid_.write(pending.handle, report.data(), report.size(), written);
        // Closed before the result is looked at, so a failed or short write leaks no handle.
        hid_.close(pending.handle);
        if (sent && written == report.size()) {
            diagnose("keys", Severity::Info,
                     std::string(binding.action) + ": sent " + reportText(report));
        } else {
            diagnose(
                "keys", Severity::Warning,
                std::string(binding.action) + ": the switch did not take " + reportText(report));
        }
    }
}

std::optional<PendingSwitches::Clock::time_point> PendingSwitches::nextDue() const {
    if (pending_.empty()) {
        return std::nullopt;
    }
    return pending_.front().due;
}

}  // namespace sorvane
