// SPDX-License-Identifier: MIT
#include "hotkeys/windows/win32_hotkeys.h"

#include <utility>

namespace sorvane::win32 {

namespace {

UINT windowsModifiers(unsigned modifiers) {
    UINT result = 0;
    if (modifiers & kModAlt) {
        result |= MOD_ALT;
    }
    if (modifiers & kModControl) {
        result |= MOD_CONTROL;
    }
    return result;
}

}  // namespace

Win32Hotkeys::Win32Hotkeys(HWND window, std::function<void(int id)> onHotKey)
    : window_(window), onHotKey_(std::move(onHotKey)) {}

bool Win32Hotkeys::registerHotKey(int id, unsigned modifiers, unsigned virtualKey) {
    return RegisterHotKey(window_, id, windowsModifiers(modifiers), virtualKey) != FALSE;
}

void Win32Hotkeys::unregisterHotKey(int id) {
    UnregisterHotKey(window_, id);
}

bool Win32Hotkeys::handleMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    if (message != WM_HOTKEY) {
        return false;
    }
    result = 0;
    if (onHotKey_) {
        onHotKey_(static_cast<int>(wParam));
    }
    return true;
}

void KeybdEventInjector::releaseKeys(const std::vector<unsigned>& virtualKeys) {
    for (const unsigned virtualKey : virtualKeys) {
        // Every virtual key fits a byte; anything else has no key to release.
        if (virtualKey <= 0xFF) {
            keybd_event(static_cast<BYTE>(virtualKey), 0, KEYEVENTF_KEYUP, 0);
        }
    }
}

}  // namespace sorvane::win32
