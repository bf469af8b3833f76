// SPDX-License-Identifier: MIT
// The system's notifications of HID interfaces that arrive or go, on the main window.
#pragma once

#include <windows.h>

#include <functional>

namespace sorvane {

// Registers the window for the HID interface class's arrivals and removals
// (RegisterDeviceNotificationW) and turns each WM_DEVICECHANGE arrival or removal of a HID
// interface into a call of `onChange`, on the window's thread. Without the registration (it
// failed), nothing comes and the search's timer alone finds the switch.
class DeviceNotifications {
public:
    DeviceNotifications(HWND window, std::function<void()> onChange);
    ~DeviceNotifications();
    DeviceNotifications(const DeviceNotifications&) = delete;
    DeviceNotifications& operator=(const DeviceNotifications&) = delete;

    bool registered() const { return registration_ != nullptr; }

    // The window's WM_DEVICECHANGE; true when taken.
    bool handleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

private:
    std::function<void()> onChange_;
    HDEVNOTIFY registration_ = nullptr;
};

}  // namespace sorvane
