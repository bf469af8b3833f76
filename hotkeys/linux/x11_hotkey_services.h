// SPDX-License-Identifier: MIT
// The hotkey services of the running Qt application on Linux.
#pragma once

#include <QAbstractNativeEventFilter>
#include <functional>
#include <memory>

#include "hotkeys/hotkey_services.h"

class QGuiApplication;

namespace sorvane {

struct HotkeyServices {
    std::unique_ptr<IHotkeys> hotkeys;
    std::unique_ptr<IKeyInjector> keys;
    // Calls the onHotkey given to makeX11HotkeyServices for each hotkey press. Install it with
    // QCoreApplication::installNativeEventFilter. Null when hotkeys are not available.
    std::unique_ptr<QAbstractNativeEventFilter> eventFilter;
};

// Over the application's own X connection, when it runs on X11 (XWayland included). On any
// other platform (offscreen, Wayland) it says so once in the hotkeys' log and returns
// stand-ins: every registration is refused, saying why, and releases do nothing. The services use
// the application's connection: destroy them before the application.
HotkeyServices makeX11HotkeyServices(const QGuiApplication& app,
                                     std::function<void(int id)> onHotkey);

}  // namespace sorvane
