// SPDX-License-Identifier: MIT
// The window side of the title guard: this copy gives way to a program already running under
// the same title and brings that program's application window forward.
#pragma once

#include <windows.h>

#include <string>

namespace sorvane {

// Empties this copy's own application window text first, so that the search cannot find this
// copy, then looks for a window of class "TApplication" with the title (narrow text): restores
// it when it is minimised, else brings it to the top, and makes it the foreground window.
// Returns whether one was found.
bool bringRunningCopyForward(HWND ownApplicationWindow, const std::string& title);

// The message a later start posts to the running copy's application window: show the
// settings window. Registered by name, so that every copy knows the same number.
UINT showSettingsMessage();

// Asks the copy running under the title to show its settings window, and lets it take the
// foreground, which this process holds as the one the user just started. Returns whether a
// running copy was found.
bool askRunningCopyToShowSettings(const std::string& title);

}  // namespace sorvane
