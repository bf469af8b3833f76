// SPDX-License-Identifier: MIT
// The end of the Windows session (log-off, shutdown, restart) ends Sorvane at once, without a
// question: WM_QUERYENDSESSION is agreed to, WM_ENDSESSION with a real end calls `endSession`.
#pragma once

#include <windows.h>

#include <functional>

namespace sorvane {

bool handleSessionEnd(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                      const std::function<void()>& endSession);

}  // namespace sorvane
