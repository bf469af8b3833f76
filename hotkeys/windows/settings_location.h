// SPDX-License-Identifier: MIT
// Where this copy of Sorvane keeps its hotkey settings on Windows.
#pragma once

#include <string>
#include <vector>

namespace sorvane {

// A copy that lies anywhere inside one of `installFolders` (the Program Files folders) cannot
// write beside itself, so it keeps its settings per user, in
// "<appData>\Sorvane\<executable's name>.INI"; any other copy (portable, or in a build
// folder) keeps them beside the executable, as "<executable's path without extension>.INI".
// Decided by place, not by trying to write. Folder names compare without regard to letter
// case, as Windows does; empty folders are passed over. With no `appData` the settings stay
// beside the executable. All text is UTF-8, as every narrow path is.
std::string chooseWindowsSettingsPath(const std::string& executablePath,
                                      const std::vector<std::string>& installFolders,
                                      const std::string& appData);

// The rule for this process: its executable, the Program Files folders (the known folders,
// and the environment's %ProgramFiles%, %ProgramFiles(x86)% and %ProgramW6432%), and the
// user's roaming application data folder (the known folder, else %APPDATA%).
std::string windowsSettingsPath();

}  // namespace sorvane
