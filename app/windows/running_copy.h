// SPDX-License-Identifier: MIT
// The window side of the title guard: this copy gives way to a program already running under
// the same title and brings that program's application window forward.
#pragma once

#include <windows.h>

#include <string>

namespace sorvane::win32 {

// Empties this copy's own application window text first, so that the search cannot find this
// copy, then looks for a window of class "TApplication" with the title (narrow text): restores
// it when it is minimised, else brings it to the top, and makes it the foreground window.
// Returns whether one was found.
bool bringRunningCopyForward(HWND ownApplicationWindow, const std::string& title);

}  // namespace sorvane::win32
