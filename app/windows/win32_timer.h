// SPDX-License-Identifier: MIT
// The search timer on Windows: SetTimer on the main window, whose WM_TIMER messages are the
// ticks.
#pragma once

#include <windows.h>

#include <functional>

#include "base/timer_state.h"

namespace sorvane {

class Win32Timer final : public TimerState {
public:
    Win32Timer(HWND window, UINT_PTR id, std::function<void()> onTick);
    ~Win32Timer() override;

    // The window's WM_TIMER for this timer; true when taken.
    bool handleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

private:
    void runEvery(int ms) override;
    void stop() override;
    bool fireSoon() override;

    HWND window_;
    UINT_PTR id_;
    std::function<void()> onTick_;
    bool running_ = false;
};

}  // namespace sorvane
