// SPDX-License-Identifier: MIT
// The hotkey settings in words, for `sorvane status`: what the file holds, and the
// combinations the running program would ask for.
#pragma once

#include <string>

namespace sorvane {

// "Key0=1 Key1=2 Key2=3", a missing or unreadable key shown as "Key1=2 (default)", or a
// note that the file does not exist.
std::string settingsValuesText(const std::string& settingsPath);

// One line per hotkey, "  Ctrl+Alt+1: KVM switch", each followed by `state`.
std::string hotkeyLinesFromSettings(const std::string& settingsPath, const std::string& state);

}  // namespace sorvane
