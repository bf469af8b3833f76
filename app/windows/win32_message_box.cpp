// SPDX-License-Identifier: MIT
#include "app/windows/win32_message_box.h"

#include <windows.h>

#include "base/windows/wide_text.h"

namespace sorvane {

bool Win32MessageBox::askWarningYesNo(const std::string& text) {
    // No owner: the main window is usually hidden, and the question must be seen.
    return MessageBoxW(nullptr, wideFromNarrow(text).c_str(), kMessageBoxTitle,
                       MB_ICONWARNING | MB_YESNO | MB_SETFOREGROUND) == IDYES;
}

void Win32MessageBox::showError(const std::string& text) {
    MessageBoxW(nullptr, wideFromNarrow(text).c_str(), kMessageBoxTitle,
                MB_ICONERROR | MB_OK | MB_SETFOREGROUND);
}

}  // namespace sorvane
