// SPDX-License-Identifier: MIT
// Handles the messages sent and posted to this thread's windows while a Windows test waits.
#pragma once

#include <windows.h>

namespace sorvane::test {

// Until `done` holds or `ms` have passed; whether `done` held. What is already waiting is
// always handled first, so that a thread that was not scheduled for the whole time (a loaded
// machine) still sees the messages it was waiting for.
template <typename Done>
bool pumpMessagesUntil(Done done, DWORD ms) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&m);
        }
        if (done()) {
            return true;
        }
        if (GetTickCount() - start >= ms) {
            return false;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

inline void pumpMessagesFor(DWORD ms) {
    pumpMessagesUntil([] { return false; }, ms);
}

}  // namespace sorvane::test
