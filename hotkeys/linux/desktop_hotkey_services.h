// SPDX-License-Identifier: MIT
// The hotkey services that suit the desktop session: on X11, grabs and XTest releases as
// always; in a Wayland session, the desktop's GlobalShortcuts portal, falling back to the X11
// grabs through XWayland where the desktop offers none.
#pragma once

#include <QDBusConnection>
#include <functional>

#include "hotkeys/linux/x11_hotkey_services.h"

class QGuiApplication;

namespace sorvane {

// XDG_SESSION_TYPE=wayland, or WAYLAND_DISPLAY set.
bool isWaylandSession();

// `bus` is the session bus; it is used only in a Wayland session. The services use the
// application's X connection: destroy them before the application.
HotkeyServices makeDesktopHotkeyServices(const QGuiApplication& app, QDBusConnection bus,
                                         std::function<void(int id)> onHotkey);

}  // namespace sorvane
