// SPDX-License-Identifier: MIT
#include "app/windows/running_copy.h"

namespace sorvane::win32 {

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
    return true;
}

}  // namespace sorvane::win32
