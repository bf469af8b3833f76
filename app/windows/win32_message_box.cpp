// SPDX-License-Identifier: MIT
#include "app/windows/win32_message_box.h"

#include <windows.h>

namespace sorvane::win32 {

namespace {

// The form's text is narrow, in the ANSI code page; the box shows wide text.
std::wstring toWide(const std::string& text) {
    const int size = static_cast<int>(text.size());
    const int needed = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(needed > 0 ? needed : 0), L'\0');
    if (needed > 0) {
        MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), needed);
    }
    return wide;
}

}  // namespace

bool Win32MessageBox::askWarningYesNo(const std::string& text) {
    // No owner: the main window is usually hidden, and the question must be seen.
    return MessageBoxW(nullptr, toWide(text).c_str(), kMessageBoxTitle,
                       MB_ICONWARNING | MB_YESNO | MB_SETFOREGROUND) == IDYES;
}

void Win32MessageBox::showError(const std::string& text) {
    MessageBoxW(nullptr, toWide(text).c_str(), kMessageBoxTitle,
                MB_ICONERROR | MB_OK | MB_SETFOREGROUND);
}

}  // namespace sorvane::win32
