// SPDX-License-Identifier: MIT
#include "hotkeys/linux/x11_hotkey_event_filter.h"

#include <QByteArray>
#include <utility>

#include "hotkeys/linux/x11_hotkeys.h"

namespace sorvane {

// Takes each native event in turn, lets the X11Hotkeys object it refers to handle keyboard changes
// first, then asks that object which hotkey a key press belongs to and runs the callback with the
// id.
X11HotkeyEventFilter::X11HotkeyEventFilter(X11Hotkeys& hotkeys,
                                           std::function<void(int id)> onHotkey)
    : hotkeys_(hotkeys), onHotkey_(std::move(onHotkey)) {}

bool X11HotkeyEventFilter::nativeEventFilter(const QByteArray& eventType, void* message,
                                             qintptr* /*result*/) {
    if (message == nullptr || eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if (hotkeys_.followKeyboardChanges(event)) {
        return false;  // Qt follows the new map too
    }
    const auto id = hotkeys_.hotkeyFor(event);
    if (!id) {
        return false;
    }
    if (onHotkey_) {
        onHotkey_(*id);
    }
    // The press is consumed even when no callback was given.
    return true;
}

}  // namespace sorvane
