// Sorvane on Windows: the process guard, the application window, the hidden main window with
// the tray icon, the form and the message loop.
#include <windows.h>

#include <commctrl.h>

#include <exception>
#include <memory>
#include <string>

#include "app/startup.h"
#include "app/windows/application_window.h"
#include "app/windows/message_loop.h"
#include "app/windows/named_mutex.h"
#include "app/windows/running_copy.h"
#include "app/windows/session_end.h"
#include "app/windows/settings_location.h"
#include "app/windows/win32_message_box.h"
#include "app/windows/win32_timer.h"
#include "app/windows/win32_ui_handover.h"
#include "device/windows/win32_hid_access.h"
#include "hotkeys/windows/win32_hotkeys.h"
#include "ui/main.h"
#include "ui/windows/win32_view.h"

namespace sorvane::win32 {
namespace {

constexpr UINT_PTR kSearchTimerId = 1;

AppMessage CloseKind(UINT message) {
    switch (message) {
        case WM_CLOSE:
            return AppMessage::Close;
        case WM_DESTROY:
            return AppMessage::Destroy;
        default:
            return AppMessage::Other;
    }
}

// Everything between the application window's creation and the end of the loop. The form
// goes before the services and windows it uses.
void RunApplication(NamedMutexLock& locks) {
    ApplicationWindow application(L"Sorvane");
    locks.setBringForward([&application](const std::string& title) {
        BringRunningCopyForward(application.handle(), title);
    });

    Win32View view(application.handle());
    HWND mainWindow = view.window().handle();
    std::unique_ptr<TUSBHIDForm> form;

    Win32Timer timer(mainWindow, kSearchTimerId, [&form] { form->FingHIDTimerTimer(); });
    Win32UiHandover handover(mainWindow);
    Win32MessageBox messageBox;
    Win32HidAccess hid;
    Win32Hotkeys hotkeys(mainWindow, [&form](int id) { form->WMHotKey(id); });
    KeybdEventInjector keys;

    const auto endSession = [&form] { form->EndSession(); };
    view.window().addMessageHandler(
        [&](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
            return timer.handleMessage(message, wParam, lParam, result) ||
                   hotkeys.handleMessage(message, wParam, lParam, result) ||
                   handover.handleMessage(message, wParam, lParam, result) ||
                   HandleSessionEnd(message, wParam, lParam, result, endSession);
        });
    application.addMessageHandler([&](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        return HandleSessionEnd(message, wParam, lParam, result, endSession);
    });

    form = std::make_unique<TUSBHIDForm>(FormServices{view, timer, handover, messageBox, hid,
                                                      hotkeys, keys, locks, WindowsSettingsPath()});

    ViewEvents events;
    events.clicked = [&form](Control button) {
        switch (button) {
            case Control::Button_KVM:
                form->Button_KVMClick();
                break;
            case Control::Button_OTP:
                form->Button_OTPClick();
                break;
            case Control::Button_All:
                form->Button_AllClick();
                break;
            case Control::Button3:
                form->Button3Click();
                break;
            case Control::Button4:
                form->Button4Click();
                break;
            case Control::SettingExit:
                form->SettingExitClick();
                break;
            case Control::HIDStart:
                form->HIDStartClick();
                break;
            case Control::HIDWrite:
                form->HIDWriteClick();
                break;
            case Control::HIDEcho:
                form->HIDEchoClick();
                break;
            default:
                break;
        }
    };
    events.digitPicked = [&form](Control box) { form->PC1HotKeyBoxChange(box); };
    events.trayClicked = [&form] { form->TrayIcon1Click(); };
    events.settingChosen = [&form] { form->Setting1Click(); };
    events.exitChosen = [&form] { form->exit1Click(); };
    events.closeRequested = [&form] { form->WMClose(); };
    view.setEvents(events);

    form->FormCreate();
    if (!form->terminateRequested()) {
        RunMessageLoop(mainWindow, [&](const MSG& message) {
            const AppMessage kind = CloseKind(message.message);
            if (kind == AppMessage::Other || !message.hwnd) {
                return false;
            }
            if (message.hwnd == application.handle()) {
                return form->AppMessageFilter(kind, AppMessageTarget::Application);
            }
            const bool discard = form->AppMessageFilter(kind, AppMessageTarget::Window);
            // A control let through would destroy itself (the default handling of a close);
            // the main window and the application window only go with the program.
            return discard || message.hwnd != mainWindow;
        });
    }
    // Nothing may reach the form from here on: a reader waiting for the UI thread is let go
    // before the form ends it.
    view.setEvents({});
    handover.shutDown();
    form.reset();
}

}  // namespace
}  // namespace sorvane::win32

int main() {
    using namespace sorvane;
    using namespace sorvane::win32;
    try {
        // Another copy runs: give way silently.
        NamedMutexLock locks;
        if (!AcquireProcessGuard(locks)) {
            return 0;
        }
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&controls);
        RunApplication(locks);
        return 0;
    } catch (const std::exception& error) {
        Win32MessageBox().showError(error.what());
    } catch (...) {
        Win32MessageBox().showError("An unexpected error ended Sorvane.");
    }
    // A failure does not report success.
    return 1;
}
