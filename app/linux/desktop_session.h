// SPDX-License-Identifier: MIT
// What `sorvane status` tells of the desktop session and of the udev rule, from the
// environment and the file system only: no display is needed.
#pragma once

#include <optional>
#include <string>

namespace sorvane {

// "X11, desktop GNOME", "Wayland, desktop KDE", "no graphical session" and the like.
std::string describeSession();

// True for a Wayland session, where the hotkeys go through the desktop portal.
bool waylandSession();

// The path of Sorvane's udev rule where udev reads rules, or nothing when it is in none.
std::optional<std::string> installedUdevRule();

}  // namespace sorvane
