// SPDX-License-Identifier: MIT
#include "app/linux/display_check.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace sorvane {

std::string missingDisplayReason() {
    // A platform chosen by hand (offscreen, say) is the user's to vouch for.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && platform[0] != '\0') {
        return {};
    }
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') {
        return "no X display (DISPLAY is not set); Sorvane needs a graphical X11 session";
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool broken = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (broken) {
        return std::string("cannot connect to the X display \"") + display + "\"";
    }
    return {};
}

}  // namespace sorvane
