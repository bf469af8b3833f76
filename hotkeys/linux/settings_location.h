// SPDX-License-Identifier: MIT
// Where this copy of Sorvane keeps its hotkey settings on Linux.
#pragma once

#include <string>

namespace sorvane {

// Beside the executable, or, for a copy that runs from the folder it was installed into, in
// the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config).
std::string linuxSettingsPath();

// The user's home folder: $HOME when it is absolute, else the user database's entry; empty
// when neither gives one.
std::string linuxHomeFolder();

}  // namespace sorvane
