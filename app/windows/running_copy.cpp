// SPDX-License-Identifier: MIT
#include "app/windows/running_copy.h"

namespace sorvane {

// Both ways to reach the running copy find its window by class and title and post it the same
// registered message; one also restores or raises that window from here, the other leaves this to
// the running copy.
bool bringRunningCopyForward(HWND ownApplicationWindow, const std::string& title) {
    if (ownApplicationWindow) {
        SetWindowTextA(ownApplicationWindow, "");
    }
    HWND running = FindWindowA("TApplication", title.c_str());
    if (!running) {
        return false;
    }
    if (IsIconic(running)) {
        ShowWindow(running, SW_RESTORE);
    } else {
        BringWindowToTop(running);
    }
    SetForegroundWindow(running);
    PostMessageA(running, showSettingsMessage(), 0, 0);
    return true;
}

UINT showSettingsMessage() {
    static const UINT message = RegisterWindowMessageA("Zemrik-Sorvane.ShowSettings");
    return message;
}

bool askRunningCopyToShowSettings(const std::string& title) {
    HWND running = FindWindowA("TApplication", title.c_str());
    if (!running) {
        return false;
    }
    DWORD process = 0;
    GetWindowThreadProcessId(running, &process);
    // Granted before the post, since the running copy may handle the message at once.
    AllowSetForegroundWindow(process);
    PostMessageA(running, showSettingsMessage(), 0, 0);
    return true;
}

}  // namespace sorvane
