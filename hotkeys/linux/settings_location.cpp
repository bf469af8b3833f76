// SPDX-License-Identifier: MIT
#include "hotkeys/linux/settings_location.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "hotkeys/settings_path.h"

namespace sorvane {

namespace {

// Works out where the running executable lies and which configuration folder the user has, then
// lets chooseSettingsPath decide, with the install folder as its third input.
std::string executablePath() {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("sorvane") : path.string();
}

std::string configHome() {
    // Only an absolute path counts, as the XDG base directory rules say.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        return xdg;
    }
    const char* home = std::getenv("HOME");
    // A missing or relative HOME gives way to the password database; the result is empty when that
    // names no absolute folder either.
    if (home == nullptr || home[0] != '/') {
        const passwd* entry = getpwuid(getuid());
        home = entry != nullptr ? entry->pw_dir : nullptr;
    }
    return home != nullptr && home[0] == '/' ? std::string(home) + "/.config" : std::string();
}

}  // namespace

std::string linuxSettingsPath() {
    return chooseSettingsPath(executablePath(), SORVANE_INSTALL_BINDIR, configHome());
}

}  // namespace sorvane
