// SPDX-License-Identifier: MIT
// The search timer on Windows: SetTimer on the main window, whose WM_TIMER messages are the
// ticks.
#pragma once

#include <windows.h>

#include <functional>

#include "base/platform_services.h"

namespace sorvane::win32 {

class Win32Timer final : public ITimer {
public:
    Win32Timer(HWND window, UINT_PTR id, std::function<void()> onTick);
    ~Win32Timer() override;
    Win32Timer(const Win32Timer&) = delete;
    Win32Timer& operator=(const Win32Timer&) = delete;

    void setIntervalMs(int ms) override;
    void setEnabled(bool enabled) override;
    bool enabled() const override { return enabled_; }
    void tickSoon() override;

    // The window's WM_TIMER for this timer; true when taken.
    bool handleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

private:
    void apply();

    HWND window_;
    UINT_PTR id_;
    std::function<void()> onTick_;
    int intervalMs_ = 0;
    bool enabled_ = false;
    bool running_ = false;
    bool soon_ = false;  // the timer runs with the shortest interval for one tick
};

}  // namespace sorvane::win32
