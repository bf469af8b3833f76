// SPDX-License-Identifier: MIT
#include "app/windows/standard_output.h"

#include "base/windows/wide_text.h"

namespace sorvane {
namespace {

bool usable(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// The console of the program that started this one, opened once.
HANDLE parentConsole() {
    static const HANDLE console = [] {
        if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) {
            return INVALID_HANDLE_VALUE;  // ERROR_ACCESS_DENIED: already attached to one
        }
        return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    }();
    return console;
}

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != FALSE;
}

void writeAll(HANDLE handle, const std::string& text) {
    if (isConsole(handle)) {
        // A console shows UTF-16; the texts are UTF-8.
        const std::wstring wide = wideFromUtf8(text);
        DWORD written = 0;
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    const char* next = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        DWORD written = 0;
        if (!WriteFile(handle, next, static_cast<DWORD>(left), &written, nullptr) || written == 0) {
            return;  // a closed pipe: the reader has gone
        }
        next += written;
        left -= written;
    }
}

}  // namespace

void writeStandard(DWORD which, const std::string& text) {
    if (text.empty()) {
        return;
    }
    HANDLE handle = GetStdHandle(which);
    if (!usable(handle)) {
        handle = parentConsole();
    }
    if (usable(handle)) {
        writeAll(handle, text);
    }
}

}  // namespace sorvane
