// SPDX-License-Identifier: MIT
// The application's message loop. Every message posted to one of the application's windows
// passes `discard` before it is dispatched: that is where the application's message filter
// sees close and destroy requests posted by other programs.
#pragma once

#include <windows.h>

#include <functional>

namespace sorvane {

// Runs until WM_QUIT and returns its code. `dialogWindow` gets the keyboard navigation of a
// dialog (Tab between its controls). A message for which `discard` returns true is dropped.
int runMessageLoop(HWND dialogWindow, const std::function<bool(const MSG&)>& discard);

}  // namespace sorvane
