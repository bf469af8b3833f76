// SPDX-License-Identifier: MIT
#include "app/windows/application_window.h"

#include <stdexcept>
#include <utility>

namespace sorvane {

ApplicationWindow::ApplicationWindow(const std::wstring& title) {
    // A class can be registered only once per process under its name, so the static's initialiser
    // does it for the first window and later ones reuse it.
    static const ATOM windowClass = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &ApplicationWindow::WindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kApplicationWindowClass;
        wc.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
        return RegisterClassExW(&wc);
    }();
    (void)windowClass;
    // The window has no parent and is not message-only, so a search of the top-level windows can
    // find it. It is never given WS_VISIBLE. `this` travels as the creation parameter to
    // WindowProc.
    window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kApplicationWindowClass, title.c_str(), WS_POPUP, 0,
                              0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window_) {
        throw std::runtime_error("the application window cannot be created");
    }
}

ApplicationWindow::~ApplicationWindow() {
    // DestroyWindow sends messages before it returns. With the pointer cleared first, they no
    // longer reach the handlers, whose captured objects may be gone already.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
}

void ApplicationWindow::addMessageHandler(WindowMessageHandler handler) {
    handlers_.push_back(std::move(handler));
}

LRESULT CALLBACK ApplicationWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    // The object's pointer is stored at this message; one that comes earlier finds none and gets
    // the default handling. WM_NCCREATE itself goes on to DefWindowProcW, which must accept it for
    // the creation to continue.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<ApplicationWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self) {
        for (const WindowMessageHandler& handler : self->handlers_) {
            LRESULT result = 0;
            if (handler(message, wParam, lParam, result)) {
                return result;
            }
        }
    }
    switch (message) {
        // DefWindowProcW would answer WM_CLOSE by destroying the window, and `window_` would then
        // be stale.
        case WM_CLOSE:
        case WM_DESTROY:
            // A close request that passed the question has already closed the program; the
            // window itself goes only with it.
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace sorvane
