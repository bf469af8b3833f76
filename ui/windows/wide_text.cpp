// SPDX-License-Identifier: MIT
#include "ui/windows/wide_text.h"

#include <windows.h>

namespace sorvane::win32 {

// Converts text between the system's ANSI code page and UTF-16, in each direction with two calls
// to Windows: one to measure the result, one to fill a string of that size.
std::wstring wideFromNarrow(const std::string& text) {
    // Windows reports a zero length as an error, so empty text returns before the call.
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    // With an explicit length no terminator is counted, and embedded nulls are converted too.
    const int needed = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    if (needed <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), needed);
    return wide;
}

std::string narrowFromWide(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int needed =
        WideCharToMultiByte(CP_ACP, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) {
        return {};
    }
    std::string narrow(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), size, narrow.data(), needed, nullptr, nullptr);
    return narrow;
}

}  // namespace sorvane::win32
