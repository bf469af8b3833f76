// SPDX-License-Identifier: MIT
// One switch command sent on its own, outside the running program: find the switch the way
// the search does, open it, write the one report and close it again. It touches nothing of a
// running copy, whose own handles stay open and keep working.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "device/hid_access.h"

namespace sorvane {

enum class SwitchCommandResult {
    Sent,
    NoSwitch,      // no present interface matches the switch's control channel
    NotPermitted,  // the switch is there, but this user may not open it
    OpenFailed,    // the switch is there, but opening it failed for another reason
    WriteFailed,   // opened, but the report was not taken
};

// Sends 03 5C <target> 00 00. Between opening and writing it waits `settle`, so that keys
// still held from the shortcut that started it are up before the keyboard changes over.
// `foundPath`, when given, receives the switch's device path once it is found.
SwitchCommandResult sendSwitchCommandOnce(IHidAccess& hid, std::uint8_t target,
                                          std::chrono::milliseconds settle,
                                          std::string* foundPath = nullptr);

// The device path of the first present interface that is the switch, or empty.
std::string findSwitchPath(IHidAccess& hid);

}  // namespace sorvane
