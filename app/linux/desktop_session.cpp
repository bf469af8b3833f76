// SPDX-License-Identifier: MIT
#include "app/linux/desktop_session.h"

#include <cstdlib>
#include <filesystem>

namespace sorvane {
namespace {

// Describes the desktop session from environment variables and searches fixed folders for the udev
// rule. describeSession relies on waylandSession for its first choice, and nothing is cached, so
// each call looks afresh.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    // Unset and empty look alike to the callers; building a std::string from a null pointer would
    // be undefined.
    return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

bool waylandSession() {
    return environment("XDG_SESSION_TYPE") == "wayland" || !environment("WAYLAND_DISPLAY").empty();
}

std::string describeSession() {
    std::string text;
    // Wayland is tested first because XWayland sets DISPLAY too, which would otherwise read as
    // plain X11.
    if (waylandSession()) {
        text = "Wayland";
        if (!environment("DISPLAY").empty()) {
            text += " with XWayland (DISPLAY=" + environment("DISPLAY") + ")";
        }
    } else if (!environment("DISPLAY").empty()) {
        text = "X11 (DISPLAY=" + environment("DISPLAY") + ")";
    } else {
        text = "no graphical session (no DISPLAY)";
    }
    const std::string desktop = environment("XDG_CURRENT_DESKTOP");
    text += ", desktop " + (desktop.empty() ? std::string("unknown") : desktop);
    return text;
}

std::optional<std::string> installedUdevRule() {
    // The folders udev reads rules from, the administrator's first.
    static const char* const kFolders[] = {"/etc/udev/rules.d", "/run/udev/rules.d",
                                           "/usr/local/lib/udev/rules.d", "/usr/lib/udev/rules.d",
                                           "/lib/udev/rules.d"};
    for (const char* folder : kFolders) {
        const std::filesystem::path rule = std::filesystem::path(folder) / "70-sorvane.rules";
        std::error_code error;
        // The error_code overload does not throw for a folder that cannot be read; it gives false
        // and the search goes on.
        if (std::filesystem::is_regular_file(rule, error)) {
            return rule.string();
        }
    }
    return std::nullopt;
}

}  // namespace sorvane
