// SPDX-License-Identifier: MIT
// Hands the hotkey presses that reach the application's X connection to a callback.
#pragma once

#include <QAbstractNativeEventFilter>
#include <functional>

namespace sorvane {

class X11Hotkeys;

// Qt has no window for the root window, so it would drop the key presses that our root grabs
// bring; this filter sees them first. A hotkey press is consumed and reported; mapping changes
// are passed on to the grabs and then to Qt. The owner installs it on the QCoreApplication
// (installNativeEventFilter); destroying it removes it.
class X11HotkeyEventFilter final : public QAbstractNativeEventFilter {
public:
    X11HotkeyEventFilter(X11Hotkeys& hotkeys, std::function<void(int id)> onHotkey);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    X11Hotkeys& hotkeys_;
    std::function<void(int id)> onHotkey_;
};

}  // namespace sorvane
