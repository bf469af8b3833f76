// SPDX-License-Identifier: MIT
// The digits the keys service listens for where no session tells it its own: the machine's
// settings file, in the same format as a user's ([HotKey], Key0 to Key2).
#pragma once

#include <string>

#include "keys/key_combos.h"

namespace sorvane {

inline constexpr const char* kMachineSettingsPath = "/etc/sorvane/sorvane.INI";

// A missing file or key, or a value that is not a whole number, reads as that hotkey's own
// digit (1, 2, 3).
HotkeyDigits readHotkeyDigits(const std::string& settingsPath);

// "1 2 3": the digits as a log line names them.
std::string digitsText(const HotkeyDigits& digits);

}  // namespace sorvane
