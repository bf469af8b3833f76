// SPDX-License-Identifier: MIT
#include "app/windows/session_end.h"

namespace sorvane {

bool handleSessionEnd(UINT message, WPARAM wParam, LPARAM, LRESULT& result,
                      const std::function<void()>& endSession) {
    switch (message) {
        case WM_QUERYENDSESSION:
            result = TRUE;
            return true;
        case WM_ENDSESSION:
            // FALSE: another program refused, and the session goes on.
            if (wParam && endSession) {
                endSession();
            }
            result = 0;
            return true;
        default:
            return false;
    }
}

}  // namespace sorvane
