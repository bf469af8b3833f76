// SPDX-License-Identifier: MIT
// Handles the messages sent and posted to this thread's windows while a Windows test waits.
#pragma once

#include <windows.h>

namespace sorvane::test {

// Until `done` holds or `ms` have passed; whether `done` held.
template <typename Done>
bool pumpMessagesUntil(Done done, DWORD ms) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start >= ms) {
            return false;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&m);
        }
    }
    return true;
}

inline void pumpMessagesFor(DWORD ms) {
    pumpMessagesUntil([] { return false; }, ms);
}

}  // namespace sorvane::test
