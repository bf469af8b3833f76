// SPDX-License-Identifier: MIT
// System-wide hotkeys on Windows: RegisterHotKey for the main window, whose WM_HOTKEY messages
// become the form's hotkey handler calls.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "hotkeys/hotkey_services.h"

namespace sorvane {

class Win32Hotkeys final : public IHotkeys {
public:
    Win32Hotkeys(HWND window, std::function<void(int id)> onHotKey);

    // Windows refuses a combination that is taken, by another program or under another id
    // here (ERROR_HOTKEY_ALREADY_REGISTERED); the reason says so, or gives the system's error.
    HotkeyResult registerHotKey(int id, unsigned modifiers, unsigned virtualKey) override;
    void unregisterHotKey(int id) override;
    // Ctrl+Alt is AltGr: what the key types with AltGr on this thread's keyboard layout.
    std::string alsoTypes(unsigned modifiers, unsigned virtualKey) override;

    // Called when the keyboard layout changes (WM_INPUTLANGCHANGE).
    void setOnLayoutChange(std::function<void()> onLayoutChange) {
        onLayoutChange_ = std::move(onLayoutChange);
    }

    // The window's WM_HOTKEY, taken (true), and WM_INPUTLANGCHANGE, looked at and left.
    bool handleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

private:
    HWND window_;
    std::function<void(int)> onHotKey_;
    std::function<void()> onLayoutChange_;
};

// Key releases made with SendInput, as if the keys had been let go on the keyboard: each
// side of Ctrl and Alt that is down, by its own scan code. The system does not let them reach
// a window of a program that runs as administrator when this one does not (a key held there
// stays down until the user lets go of it).
class Win32KeyInjector final : public IKeyInjector {
public:
    void releaseKeys(const std::vector<unsigned>& virtualKeys) override;
};

}  // namespace sorvane
