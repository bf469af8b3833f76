// Sorvane on Windows: the process guard, the application window, the hidden main window with
// the tray icon, the form and the message loop.
#include <windows.h>

#include <commctrl.h>

#include <exception>
#include <memory>
#include <string>

#include "app/guarded_run.h"
#include "app/process_guard.h"
#include "app/windows/application_window.h"
#include "app/windows/message_loop.h"
#include "app/windows/named_mutex.h"
#include "app/windows/running_copy.h"
#include "app/windows/session_end.h"
#include "app/windows/win32_message_box.h"
#include "app/windows/win32_timer.h"
#include "app/windows/win32_ui_handover.h"
#include "device/windows/win32_hid_access.h"
#include "form/main.h"
#include "hotkeys/windows/settings_location.h"
#include "hotkeys/windows/win32_hotkeys.h"
#include "ui/windows/win32_view.h"

namespace sorvane::win32 {
namespace {

constexpr UINT_PTR kSearchTimerId = 1;

// Notices for the user as a balloon at the tray icon: no window of ours is shown, and a
// program without a console has no standard error a user would read.
class TrayNotices final : public IUserNotices {
public:
    explicit TrayNotices(Win32View& view) : view_(view) {}
    void notice(const std::string& text) override { view_.tray().showNotice(text); }

private:
    Win32View& view_;
};

AppMessage closeKind(UINT message) {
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
void runApplication(NamedMutexLock& locks) {
    ApplicationWindow application(L"Sorvane");
    locks.setBringForward([&application](const std::string& title) {
        bringRunningCopyForward(application.handle(), title);
    });

    Win32View view(application.handle());
    HWND mainWindow = view.window().handle();
    std::unique_ptr<TUSBHIDForm> form;

    Win32Timer timer(mainWindow, kSearchTimerId, [&form] { form->FingHIDTimerTimer(); });
    Win32UiHandover handover(mainWindow);
    Win32MessageBox messageBox;
    TrayNotices notices(view);
    Win32HidAccess hid;
    Win32Hotkeys hotkeys(mainWindow, [&form](int id) { form->WMHotKey(id); });
    KeybdEventInjector keys;

    const auto endSession = [&form] { form->EndSession(); };
    view.window().addMessageHandler(
        [&](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
            return timer.handleMessage(message, wParam, lParam, result) ||
                   hotkeys.handleMessage(message, wParam, lParam, result) ||
                   handover.handleMessage(message, wParam, lParam, result) ||
                   handleSessionEnd(message, wParam, lParam, result, endSession);
        });
    application.addMessageHandler([&](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        return handleSessionEnd(message, wParam, lParam, result, endSession);
    });

    form =
        std::make_unique<TUSBHIDForm>(FormServices{view, timer, handover, messageBox, hid, hotkeys,
                                                   keys, locks, notices, windowsSettingsPath()});

    view.attachEvents(*form);

    form->FormCreate();
    if (!form->terminateRequested()) {
        runMessageLoop(mainWindow, [&](const MSG& message) {
            const AppMessage kind = closeKind(message.message);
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
    view.detachEvents();
    handover.shutDown();
    form.reset();
}

}  // namespace
}  // namespace sorvane::win32

int main() {
    using namespace sorvane;
    using namespace sorvane::win32;
    // An error that escapes is shown, and the exit status says the program failed.
    return runGuarded(
        [] {
            // Another copy runs: give way silently.
            NamedMutexLock locks;
            if (!acquireProcessGuard(locks)) {
                return;
            }
            INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
            InitCommonControlsEx(&controls);
            runApplication(locks);
        },
        [](const std::string& text) { Win32MessageBox().showError(text); });
}
