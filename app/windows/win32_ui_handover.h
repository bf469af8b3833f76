// SPDX-License-Identifier: MIT
// The reader thread's blocking hand-over of its notifications to the UI thread: SendMessage
// of a private message to the main window, which runs the notification in its window
// procedure while the reader waits.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <thread>

#include "base/platform_services.h"

namespace sorvane {

inline constexpr UINT kHandoverMessage = WM_APP + 2;

// Made on the UI thread, the thread of `window`.
//
// A plain SendMessage would wait for ever once the message loop has ended: a reader blocked
// in it could never be joined. shutDown() therefore lets every waiting caller go with false,
// and every later one at once.
class Win32UiHandover final : public IUiHandover {
public:
    explicit Win32UiHandover(HWND window);
    ~Win32UiHandover() override;  // shuts down first
    Win32UiHandover(const Win32UiHandover&) = delete;
    Win32UiHandover& operator=(const Win32UiHandover&) = delete;

    // True once the function has run on the UI thread; false, without running it, after
    // shutDown(). A call on the UI thread runs it at once.
    bool runOnUiThread(const std::function<void()>& notification) override;

    // On the UI thread, after the message loop has ended and before the form and the window
    // go. Returns when no caller waits any more; a function that runs meanwhile (one that
    // called shutDown itself) is left to finish.
    void shutDown() override;

    // The window's private message; true when taken.
    bool handleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

private:
    struct Shared;

    HWND window_;
    std::thread::id uiThread_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace sorvane
