// SPDX-License-Identifier: MIT
// Where the hotkey settings file lives.
#pragma once

#include <string>

namespace sorvane {

// The executable's path with its extension replaced by ".INI": "sorvane" -> "sorvane.INI".
std::string settingsPathBesideExecutable(const std::string& executablePath);

// A copy run from the folder it was installed into cannot write beside itself, so it keeps
// its settings in the user's configuration folder ("<configHome>/sorvane/sorvane.INI");
// any other copy (portable, or in a build folder) keeps them beside the executable. Decided
// by place, not by trying to write: root can write anywhere.
// `configHome` is the user's configuration folder (for example ~/.config).
std::string chooseSettingsPath(const std::string& executablePath,
                               const std::string& installedBinDir, const std::string& configHome);

}  // namespace sorvane
