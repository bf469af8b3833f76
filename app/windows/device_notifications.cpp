// SPDX-License-Identifier: MIT
#include "app/windows/device_notifications.h"

#include <dbt.h>

#include <utility>

namespace sorvane {

namespace {

// The HID interface class (the value HidD_GetHidGuid returns).
constexpr GUID kHidInterfaceClass = {
    0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

// The common header is read first, since volumes and ports, for example, send other structures;
// the cast to the larger one holds only after its type is checked.
bool isHidInterface(LPARAM lParam) {
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
    if (!header || header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) {
        return false;
    }
    const auto* deviceInterface = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(lParam);
    return IsEqualGUID(deviceInterface->dbcc_classguid, kHidInterfaceClass) != 0;
}

}  // namespace

DeviceNotifications::DeviceNotifications(HWND window, std::function<void()> onChange)
    : onChange_(std::move(onChange)) {
    // The filter names the class alone, so every HID interface is reported, not just the switch's.
    // The callback has to find out for itself what changed.
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = kHidInterfaceClass;
    registration_ = RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

DeviceNotifications::~DeviceNotifications() {
    if (registration_) {
        UnregisterDeviceNotification(registration_);
    }
}

bool DeviceNotifications::handleMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                        LRESULT& result) {
    // The event is checked before `lParam` is read, because only some events carry a device
    // structure there. A message that is not taken returns false and leaves `result` untouched, so
    // the window's next handler can have it.
    if (message != WM_DEVICECHANGE ||
        (wParam != DBT_DEVICEARRIVAL && wParam != DBT_DEVICEREMOVECOMPLETE) ||
        !isHidInterface(lParam)) {
        return false;
    }
    if (onChange_) {
        onChange_();
    }
    // TRUE is the reply WM_DEVICECHANGE expects; the message counts as taken even when no callback
    // was given.
    result = TRUE;
    return true;
}

}  // namespace sorvane
