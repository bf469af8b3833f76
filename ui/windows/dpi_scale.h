// SPDX-License-Identifier: MIT
// The window is laid out in pixels at 96 dots per inch and scaled to the monitor's density,
// so that it stays crisp (and not stretched by the system) at 150 % and 200 %.
#pragma once

#include <windows.h>

namespace sorvane {

inline constexpr int kDefaultDpi = 96;

// The density of the monitor that shows the window: GetDpiForWindow where the system has it
// (Windows 10 1607 and later), else the screen's LOGPIXELSX.
int dpiForWindow(HWND window);

// A length given at 96 dpi, at this density.
int scaled(int pixels, int dpi);

// The outer size of a window with this style whose client area is `client`, at this density.
RECT windowRectForClient(RECT client, DWORD style, DWORD exStyle, int dpi);

// The size of a small icon (the notification area's) at this density.
int smallIconSize(int dpi);

}  // namespace sorvane
