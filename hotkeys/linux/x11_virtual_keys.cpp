// SPDX-License-Identifier: MIT
#include "hotkeys/linux/x11_virtual_keys.h"

#include <X11/keysym.h>

#include "hotkeys/hotkey_services.h"

namespace sorvane {

std::optional<std::uint32_t> hotkeyKeysym(unsigned virtualKey) {
    if (virtualKey >= 0x30 && virtualKey <= 0x39) {
        return XK_0 + (virtualKey - 0x30);
    }
    // The unshifted keysym: it is the one a layout puts in the key's first column.
    if (virtualKey >= 0x41 && virtualKey <= 0x5A) {
        return XK_a + (virtualKey - 0x41);
    }
    if (virtualKey == 0x2F) {
        return XK_Help;
    }
    return std::nullopt;
}

std::vector<std::uint32_t> releaseKeysyms(unsigned virtualKey) {
    if (virtualKey == kVkControl) {
        return {XK_Control_L, XK_Control_R};
    }
    // Meta_L needs no entry of its own: where a layout gives it to the Alt key, it shares
    // Alt_L's keycode, and the keycodes are what get released.
    if (virtualKey == kVkMenu) {
        return {XK_Alt_L, XK_Alt_R};
    }
    if (const auto keysym = hotkeyKeysym(virtualKey)) {
        return {*keysym};
    }
    return {};
}

}  // namespace sorvane
