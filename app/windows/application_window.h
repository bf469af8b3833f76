// SPDX-License-Identifier: MIT
// The application's hidden window, of class "TApplication", whose text is the application's
// title. A later copy finds the running one by it, and other programs ask the application to
// close by posting to it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "base/windows/window_message_handler.h"

namespace sorvane {

inline constexpr const wchar_t* kApplicationWindowClass = L"TApplication";

class ApplicationWindow {
public:
    explicit ApplicationWindow(const std::wstring& title);
    ~ApplicationWindow();
    ApplicationWindow(const ApplicationWindow&) = delete;
    ApplicationWindow& operator=(const ApplicationWindow&) = delete;

    HWND handle() const { return window_; }
    // Asked in the order added, before the window's own handling.
    void addMessageHandler(WindowMessageHandler handler);

private:
    static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);

    HWND window_ = nullptr;
    std::vector<WindowMessageHandler> handlers_;
};

}  // namespace sorvane
