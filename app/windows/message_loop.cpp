// SPDX-License-Identifier: MIT
#include "app/windows/message_loop.h"

namespace sorvane {

// Takes the thread's messages one by one and dispatches only those that neither the filter nor the
// dialog's keyboard handling has taken.
int runMessageLoop(HWND dialogWindow, const std::function<bool(const MSG&)>& discard) {
    MSG message{};
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        // -1 is a failed call; tested as a plain truth value, it would keep the loop running.
        if (got == 0 || got == -1) {
            break;
        }
        if (discard && discard(message)) {
            continue;
        }
        if (dialogWindow && IsDialogMessageW(dialogWindow, &message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return message.message == WM_QUIT ? static_cast<int>(message.wParam) : 0;
}

}  // namespace sorvane
