// SPDX-License-Identifier: MIT
#include "app/windows/win32_ui_handover.h"

#include <mutex>

namespace sorvane {

// Counts under one mutex: how many callers are inside SendMessage, and how many of their
// functions run right now on the UI thread (those callers wait for a function that is on the
// UI thread's own stack when shutDown() is called from inside it).
struct Win32UiHandover::Shared {
    std::mutex mutex;
    bool shutDown = false;
    int sending = 0;
    int running = 0;
    HANDLE callerLeft = CreateEventW(nullptr, FALSE, FALSE, nullptr);

    ~Shared() { CloseHandle(callerLeft); }
};

Win32UiHandover::Win32UiHandover(HWND window)
    : window_(window), uiThread_(std::this_thread::get_id()), shared_(std::make_shared<Shared>()) {}

Win32UiHandover::~Win32UiHandover() {
    shutDown();
}

bool Win32UiHandover::runOnUiThread(const std::function<void()>& notification) {
    const std::shared_ptr<Shared> shared = shared_;
    {
        std::lock_guard lock(shared->mutex);
        if (shared->shutDown) {
            return false;
        }
        if (std::this_thread::get_id() != uiThread_) {
            ++shared->sending;
        }
    }
    if (std::this_thread::get_id() == uiThread_) {
        notification();
        return true;
    }
    // 1 when it ran, 0 when it was turned away (or the window is gone).
    const LRESULT ran =
        SendMessageW(window_, kHandoverMessage, 0, reinterpret_cast<LPARAM>(&notification));
    {
        std::lock_guard lock(shared->mutex);
        --shared->sending;
    }
    SetEvent(shared->callerLeft);
    return ran == 1;
}

bool Win32UiHandover::handleMessage(UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
    if (message != kHandoverMessage) {
        return false;
    }
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->shutDown) {
            result = 0;
            return true;
        }
        ++shared_->running;
    }
    (*reinterpret_cast<const std::function<void()>*>(lParam))();
    {
        std::lock_guard lock(shared_->mutex);
        --shared_->running;
    }
    result = 1;
    return true;
}

void Win32UiHandover::shutDown() {
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->shutDown && shared_->sending <= shared_->running) {
            return;
        }
        shared_->shutDown = true;
    }
    // Callers already inside SendMessage wait for this thread to take their message: take
    // each one (it is turned away now) until none is left.
    for (;;) {
        {
            std::lock_guard lock(shared_->mutex);
            if (shared_->sending <= shared_->running) {
                return;
            }
        }
        MsgWaitForMultipleObjects(1, &shared_->callerLeft, FALSE, INFINITE, QS_SENDMESSAGE);
        MSG ignored;
        PeekMessageW(&ignored, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

}  // namespace sorvane
