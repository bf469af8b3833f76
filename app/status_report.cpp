// SPDX-License-Identifier: MIT
#include "app/status_report.h"

#include <cctype>
#include <string_view>

#include "app/command_line.h"
#include "device/switch_command.h"

namespace sorvane {
namespace {

// The number after a field such as "mi_" or "col" in a device path, or nothing.
std::optional<unsigned> pathField(const std::string& path, std::string_view field) {
    // Lower-cased so that "MI_01" and "mi_01" both match; the cast to unsigned char is needed
    // because std::tolower is undefined for negative char values.
    std::string lower;
    for (const char c : path) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // The "&" ties the match to the start of a field, so the same letters in the middle of a word
    // do not count. In "&mi_01&col02", "mi_" gives 1 and "col" gives 2.
    const std::size_t at = lower.find(std::string("&") + std::string(field));
    if (at == std::string::npos) {
        return std::nullopt;
    }
    // "mi_01", "col02": two decimal digits, as the device paths write them.
    std::size_t begin = at + 1 + field.size();
    std::size_t end = begin;
    while (end < lower.size() && std::isdigit(static_cast<unsigned char>(lower[end]))) {
        ++end;
    }
    unsigned value = 0;
    // No digit after the field, or more than four, counts as no number; the limit keeps the value
    // at 9999 or below, so the sum cannot overflow.
    if (end == begin || end - begin > 4) {
        return std::nullopt;
    }
    // Leading zeros drop out: "02" goes 0, then 0 * 10 + 2 = 2.
    for (; begin < end; ++begin) {
        value = value * 10 + static_cast<unsigned>(lower[begin] - '0');
    }
    return value;
}

}  // namespace

int printStatus(const StatusFacts& facts, IHidAccess& hid, std::ostream& out) {
    out << "Sorvane " << facts.version << '\n';
    out << "Session: " << facts.session << '\n';
    out << "Hotkeys:\n" << facts.hotkeys;

    // Turns true only when the open below succeeds, and alone decides the exit code.
    bool usable = false;
    const std::string path = findSwitchPath(hid);
    if (path.empty()) {
        out << "Switch: not found (not plugged in, or not powered)\n";
    } else {
        out << "Switch: found at " << hid.nodeForUser(path);
        const std::optional<unsigned> interface = pathField(path, "mi_");
        const std::optional<unsigned> collection = pathField(path, "col");
        if (interface) {
            out << ", interface " << *interface;
        }
        if (collection) {
            out << ", collection " << *collection;
        }
        out << '\n';
        // Opened only as a test of access, and closed again at once on success.
        const HidHandle handle = hid.open(path);
        if (handle != kInvalidHidHandle) {
            hid.close(handle);
            usable = true;
            out << "Access: this user can read and write it\n";
        } else if (hid.lastOpenError() == HidOpenError::NotPermitted) {
            out << "Access: this user may not open it (install the udev rule, then unplug the "
                   "switch and plug it in again)\n";
        } else {
            out << "Access: it could not be opened\n";
        }
    }
    if (facts.accessRuleNeeded) {
        // The parentheses are needed, since << binds tighter than ?:, and accessRule is
        // dereferenced only when it holds a value.
        out << "Udev rule: "
            << (facts.accessRule ? "installed, " + *facts.accessRule : "not installed") << '\n';
    }
    if (!facts.keysService.empty()) {
        out << "Keys service: " << facts.keysService << '\n';
    }
    out << "Settings: " << facts.settingsPath << '\n';
    out << "  " << facts.settingsValues << '\n';
    if (!facts.hooks.empty()) {
        out << "Hooks:\n" << facts.hooks;
    }
    // A missing udev rule does not fail the report by itself.
    return usable ? kExitOk : kExitFailure;
}

}  // namespace sorvane
