// SPDX-License-Identifier: MIT
#include "app/windows/win32_timer.h"

#include <utility>

namespace sorvane {

Win32Timer::Win32Timer(HWND window, UINT_PTR id, std::function<void()> onTick)
    : window_(window), id_(id), onTick_(std::move(onTick)) {}

Win32Timer::~Win32Timer() {
    if (running_) {
        KillTimer(window_, id_);
    }
}

void Win32Timer::runEvery(int ms) {
    // Setting the same timer again restarts its count.
    running_ = SetTimer(window_, id_, static_cast<UINT>(ms), nullptr) != 0;
}

void Win32Timer::stop() {
    if (running_) {
        KillTimer(window_, id_);
        running_ = false;
    }
}

bool Win32Timer::fireSoon() {
    // Setting the same timer again replaces its interval; the shortest one Windows has
    // (USER_TIMER_MINIMUM) is taken for anything shorter.
    // Should that fail, the regular tick stays.
    if (SetTimer(window_, id_, 0, nullptr) == 0) {
        return false;
    }
    running_ = true;
    return true;
}

bool Win32Timer::handleMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    if (message != WM_TIMER || wParam != id_) {
        return false;
    }
    result = 0;
    tickArrived();
    // A tick already queued when the timer was stopped is dropped.
    if (running_ && onTick_) {
        onTick_();
    }
    return true;
}

}  // namespace sorvane
