// SPDX-License-Identifier: MIT
#include "hotkeys/linux/desktop_hotkey_services.h"

#include <QGuiApplication>
#include <QtGlobal>
#include <memory>
#include <utility>

#include "hotkeys/linux/hotkeys_log.h"
#include "hotkeys/linux/portal_hotkeys.h"

namespace sorvane {
namespace {

void sayHotkeysNeedX11Focus() {
    // The tooltip says it too; this is for whoever started Sorvane from a terminal or reads
    // the session's log, with what to do about it.
    qCWarning(lcHotkeys,
              "Sorvane: the desktop did not take Sorvane's global shortcuts (no GlobalShortcuts "
              "portal, or it declined them), so the Ctrl+Alt hotkeys only work while an X11 "
              "window has the keyboard focus. A shortcut bound to "
              "\"sorvane switch kvm|audio|all\" in the desktop's keyboard settings works "
              "everywhere (see Wayland in the README).");
}

}  // namespace

bool isWaylandSession() {
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QStringLiteral("wayland") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

HotkeyServices makeDesktopHotkeyServices(const QGuiApplication& app, QDBusConnection bus,
                                         std::function<void(int id)> onHotkey) {
    HotkeyServices x11 = makeX11HotkeyServices(app, onHotkey);
    if (!isWaylandSession()) {
        return x11;
    }
    HotkeyServices services;
    services.hotkeys = std::make_unique<PortalHotkeys>(std::move(bus), std::move(x11.hotkeys),
                                                       std::move(onHotkey), sayHotkeysNeedX11Focus);
    // Wayland lets no program inject key events into others: XTest through XWayland would
    // reach X11 windows only. Nor is it needed: when the switch takes the keyboard away, the
    // compositor sees its keys go and does not leave them held.
    services.keys = std::make_unique<NoKeyReleases>();
    // Still needed: the grabs of the fallback report their presses through it.
    services.eventFilter = std::move(x11.eventFilter);
    return services;
}

}  // namespace sorvane
