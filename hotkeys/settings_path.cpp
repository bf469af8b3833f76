#include "hotkeys/settings_path.h"

#include <filesystem>
#include <system_error>

namespace sorvane {

namespace fs = std::filesystem;

std::string settingsPathBesideExecutable(const std::string& executablePath) {
    fs::path path(executablePath);
    path.replace_extension(".INI");
    return path.string();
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
    const fs::path executable(executablePath);
    if (!installedBinDir.empty() && !configHome.empty() &&
        sameFolder(executable.parent_path(), fs::path(installedBinDir))) {
        fs::path perUser = fs::path(configHome) / "sorvane" / executable.filename();
        perUser.replace_extension(".INI");
        return perUser.string();
    }
    return settingsPathBesideExecutable(executablePath);
}

}  // namespace sorvane
