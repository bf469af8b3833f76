// SPDX-License-Identifier: MIT
#include "hotkeys/settings_path.h"

#include "hotkeys/narrow_path.h"

#include <filesystem>
#include <system_error>

namespace sorvane {

namespace fs = std::filesystem;

std::string settingsPathBesideExecutable(const std::string& executablePath) {
    // Plain text work, so that a narrow name goes through unchanged on every platform.
    const std::size_t separator = executablePath.find_last_of(narrowPathSeparators());
    const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    const std::size_t dot = executablePath.rfind('.');
    // A name's leading dot starts no extension (".sorvane" is a name, as for std::filesystem).
    if (dot != std::string::npos && dot > nameStart) {
        return executablePath.substr(0, dot) + ".INI";
    }
    return executablePath + ".INI";
}

namespace {

bool sameFolder(const fs::path& a, const fs::path& b) {
    std::error_code error;
    if (fs::equivalent(a, b, error)) {
        return true;
    }
    return a.lexically_normal() == b.lexically_normal();
}

}  // namespace

std::string chooseSettingsPath(const std::string& executablePath,
                               const std::string& installedBinDir, const std::string& configHome) {
    const fs::path executable = pathFromNarrow(executablePath);
    if (!installedBinDir.empty() && !configHome.empty() &&
        sameFolder(executable.parent_path(), pathFromNarrow(installedBinDir))) {
        fs::path perUser = pathFromNarrow(configHome) / "sorvane" / executable.filename();
        perUser.replace_extension(".INI");
        return narrowFromPath(perUser);
    }
    return settingsPathBesideExecutable(executablePath);
}

}  // namespace sorvane
