// SPDX-License-Identifier: MIT
// Under the usb lab's Wine: does the system tell a window registered for HID interfaces when
// the switch is pulled out and plugged in? Prints what came and when; usblab-arrival.sh
// pulls and plugs when asked. Exit 0 when both a removal and an arrival came.
#include <windows.h>

#include <dbt.h>

#include <cstdio>

#include "app/windows/device_notifications.h"

namespace {

sorvane::DeviceNotifications* notifications = nullptr;
int arrivals = 0;
int removals = 0;

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (notifications && notifications->handleMessage(message, wParam, lParam, result)) {
        const bool arrival = wParam == DBT_DEVICEARRIVAL;
        ++(arrival ? arrivals : removals);
        std::printf("%s at %lu ms\n", arrival ? "ARRIVAL" : "REMOVAL", GetTickCount());
        std::fflush(stdout);
        return result;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int main() {
    using namespace sorvane;
    // A message-only window: the lab's Wine has no display for a top-level one.
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"SorvaneArrivalProbe";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, windowClass.hInstance, nullptr);
    std::printf("window: %s\n", window ? "made" : "not made");
    int changes = 0;
    DeviceNotifications watch(window, [&] { ++changes; });
    notifications = &watch;
    std::printf("registered: %s\n", watch.registered() ? "yes" : "no");
    std::printf("READY-FOR-UNPLUG\n");
    std::fflush(stdout);

    bool askedForPlug = false;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 60000) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // The removals (if they come) within 15 s, then the arrivals.
        if (!askedForPlug && (removals >= 1 || GetTickCount() - start > 15000)) {
            Sleep(1000);  // the switch's other interfaces go too
            askedForPlug = true;
            std::printf("READY-FOR-PLUG\n");
            std::fflush(stdout);
        }
        if (arrivals >= 1) {
            Sleep(2000);  // and its other interfaces come
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageW(&message);
            }
            break;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    std::printf("removals: %d, arrivals: %d, notifications: %d\n", removals, arrivals, changes);
    return removals >= 1 && arrivals >= 1 ? 0 : 1;
}
