// SPDX-License-Identifier: MIT
#include "hotkeys/linux/x11_hotkey_services.h"

#include <QGuiApplication>
#include <utility>

#include "hotkeys/linux/hotkeys_log.h"
#include "hotkeys/linux/x11_hotkey_event_filter.h"
#include "hotkeys/linux/x11_hotkeys.h"
#include "hotkeys/linux/xtest_key_injector.h"

// Last: Xlib's macros must not meet Qt's headers.
#include <X11/Xlib.h>

namespace sorvane {
namespace {

constexpr const char* kNoX11 = "global hotkeys are not available on this display (X11 is needed)";

class UnavailableHotkeys final : public IHotkeys {
public:
    HotkeyResult registerHotKey(int, unsigned, unsigned) override {
        return HotkeyResult::refused(kNoX11);
    }
    void unregisterHotKey(int) override {}
};

xcb_window_t rootWindow(xcb_connection_t* connection, Display* display) {
    if (display != nullptr) {
        return static_cast<xcb_window_t>(DefaultRootWindow(display));
    }
    // Without a Display, the first screen's root stands in for the default screen's.
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

}  // namespace

HotkeyServices makeX11HotkeyServices(const QGuiApplication& app,
                                     std::function<void(int id)> onHotkey) {
    HotkeyServices services;
    // Null when Qt's platform is not X11.
    const auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) {
        qCWarning(lcHotkeys, "Sorvane: %s", kNoX11);
        services.hotkeys = std::make_unique<UnavailableHotkeys>();
        services.keys = std::make_unique<NoKeyReleases>();
        return services;
    }
    Display* display = x11->display();
    auto hotkeys = std::make_unique<X11Hotkeys>(connection, rootWindow(connection, display));
    services.eventFilter = std::make_unique<X11HotkeyEventFilter>(*hotkeys, std::move(onHotkey));
    const X11Hotkeys& map = *hotkeys;
    // Moving the pointer leaves the object where it is, so the references in the filter and in map
    // stay valid.
    services.hotkeys = std::move(hotkeys);
    if (display != nullptr) {
        // The hotkeys' keyboard map follows the keyboard's changes on the same thread.
        services.keys = std::make_unique<XTestKeyInjector>(
            display, [&map](xcb_keysym_t keysym) { return map.keycodesOf(keysym); });
    } else {
        services.keys = std::make_unique<NoKeyReleases>();
    }
    return services;
}

}  // namespace sorvane
