// SPDX-License-Identifier: MIT
#include "hotkeys/linux/settings_location.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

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
    const std::string home = linuxHomeFolder();
    return home.empty() ? std::string() : home + "/.config";
}

}  // namespace

std::string linuxHomeFolder() {
    const char* home = std::getenv("HOME");
    // The reentrant lookup: getpwuid's one static answer would be shared with any other
    // thread that looks a user up.
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if ((home == nullptr || home[0] != '/') &&
        getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr) {
        home = found->pw_dir;
    }
    return home != nullptr && home[0] == '/' ? std::string(home) : std::string();
}

std::string linuxSettingsPath() {
    return chooseSettingsPath(executablePath(), SORVANE_INSTALL_BINDIR, configHome());
}

}  // namespace sorvane
