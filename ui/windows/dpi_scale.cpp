// SPDX-License-Identifier: MIT
#include "ui/windows/dpi_scale.h"

namespace sorvane {

namespace {

// Looked up at run time: the program also runs on systems that do not have these calls.
template <typename Function>
Function user32Function(const char* name) {
    // This finds the library only if the process has already loaded it, and adds no reference, so
    // there is nothing to release.
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (!user32) {
        return nullptr;
    }
    // A missing export gives null, which survives both casts, so callers test the pointer before
    // use.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);

}  // namespace

int dpiForWindow(HWND window) {
    // Looked up on the first call only; a null result is kept too.
    static const auto getDpiForWindow = user32Function<GetDpiForWindowFn>("GetDpiForWindow");
    if (getDpiForWindow && window) {
        const UINT dpi = getDpiForWindow(window);
        // Zero means the window handle was invalid, so the screen's density is used instead.
        if (dpi > 0) {
            return static_cast<int>(dpi);
        }
    }
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : kDefaultDpi;
    if (screen) {
        ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? dpi : kDefaultDpi;
}

int scaled(int pixels, int dpi) {
    // MulDiv rounds to the nearest integer: 25 pixels at 144 dpi give 37.5, returned as 38.
    return MulDiv(pixels, dpi, kDefaultDpi);
}

RECT windowRectForClient(RECT client, DWORD style, DWORD exStyle, int dpi) {
    static const auto adjustForDpi =
        user32Function<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
    if (adjustForDpi) {
        // The rectangle grows outward in place, so left and top usually turn negative; callers
        // take differences for the size. FALSE means no menu bar.
        adjustForDpi(&client, style, FALSE, exStyle, static_cast<UINT>(dpi));
    } else {
        AdjustWindowRectEx(&client, style, FALSE, exStyle);
    }
    return client;
}

int smallIconSize(int dpi) {
    static const auto metricsForDpi =
        user32Function<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi");
    if (metricsForDpi) {
        const int size = metricsForDpi(SM_CXSMICON, static_cast<UINT>(dpi));
        if (size > 0) {
            return size;
        }
    }
    // At 144 dpi this gives 24.
    return scaled(16, dpi);
}

}  // namespace sorvane
