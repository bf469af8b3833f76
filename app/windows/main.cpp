// SPDX-License-Identifier: MIT
// Sorvane on Windows: a command (switch, status, help, version), or the process guard, the
// application window, the hidden main window with the tray icon, the form and the message
// loop.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/form_end.h"
#include "app/guarded_run.h"
#include "app/process_guard.h"
#include "app/run_command.h"
#include "app/status_report.h"
#include "app/windows/application_window.h"
#include "app/windows/device_notifications.h"
#include "app/windows/message_loop.h"
#include "app/windows/named_mutex.h"
#include "app/windows/running_copy.h"
#include "app/windows/session_end.h"
#include "app/windows/standard_output.h"
#include "app/windows/win32_message_box.h"
#include "app/windows/win32_timer.h"
#include "app/windows/win32_ui_handover.h"
#include "base/diagnostics.h"
#include "base/windows/system_libraries.h"
#include "base/windows/wide_text.h"
#include "device/windows/win32_hid_access.h"
#include "form/main.h"
#include "hotkeys/settings_summary.h"
#include "hotkeys/windows/hook_launcher.h"
#include "hotkeys/windows/settings_location.h"
#include "hotkeys/windows/win32_hotkeys.h"
#include "ui/windows/win32_view.h"

namespace sorvane {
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
// goes before the services and windows it uses, however the loop ends.
void runApplication(NamedMutexLock& locks, bool showSettings) {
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
    Win32HookLauncher hookLauncher;
    Win32Hotkeys hotkeys(mainWindow, [&form](int id) { form->WMHotKey(id); });
    Win32KeyInjector keys;
    hotkeys.setOnLayoutChange([&form] {
        if (form) {
            form->KeyboardLayoutChanged();
        }
    });
    // A HID interface that arrives brings the search forward.
    DeviceNotifications deviceNotifications(mainWindow, [&form] {
        if (form) {
            form->WMDeviceChange();
        }
    });

    // The form ends here, after everything below that reaches it and before the services
    // above, however this function is left. Nothing may reach it from then on: a reader
    // waiting for the UI thread is let go first.
    const FormEnd formEnd(form, [&view, &handover] {
        view.detachEvents();
        handover.shutDown();
    });

    const auto endSession = [&form] { form->EndSession(); };
    view.window().addMessageHandler(
        [&](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
            return timer.handleMessage(message, wParam, lParam, result) ||
                   hotkeys.handleMessage(message, wParam, lParam, result) ||
                   handover.handleMessage(message, wParam, lParam, result) ||
                   deviceNotifications.handleMessage(message, wParam, lParam, result) ||
                   handleSessionEnd(message, wParam, lParam, result, endSession);
        });
    application.addMessageHandler([&](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        // A later start asks for the settings: new tray icons hide in the overflow, so a user
        // who sees none starts Sorvane again.
        if (message == showSettingsMessage()) {
            if (form) {
                form->Setting1Click();
            }
            result = 0;
            return true;
        }
        return handleSessionEnd(message, wParam, lParam, result, endSession);
    });

    form = std::make_unique<TUSBHIDForm>(
        FormServices{view, timer, handover, messageBox, hid, hotkeys, keys, locks, notices,
                     windowsSettingsPath(), &hookLauncher, realSleeper()});

    view.attachEvents(*form);

    form->FormCreate();
    if (!form->terminateRequested() && showSettings) {
        form->Setting1Click();
    }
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
}

// Asks the copy that holds the guard to show its settings. A copy started a moment before
// may hold the guard but not have made its window yet: it is given a few seconds.
bool reachRunningCopy() {
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (askRunningCopyToShowSettings(kCaption)) {
            return true;
        }
        Sleep(100);
    }
    return false;
}

// The arguments after the program's name, as UTF-8: read from the wide command line, as the
// narrow one is in the system's code page.
std::vector<std::string> commandArguments() {
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return arguments;
    }
    for (int i = 1; i < count; ++i) {
        arguments.push_back(utf8FromWide(wide[i]));
    }
    LocalFree(wide);
    return arguments;
}

// A command needs no window and leaves a running copy alone: it is done before the guard.
int runCommandLine(const CommandLine& command) {
    std::ostringstream out;
    std::ostringstream err;
    Win32HidAccess hid;
    int code = kExitUsage;
    if (command.kind == CommandKind::Status) {
        StatusFacts facts;
        facts.version = SORVANE_VERSION;
        facts.session = "Windows";
        const std::string settingsPath = windowsSettingsPath();
        facts.hotkeys =
            "  (as the settings ask for them; the tray icon's tooltip tells which work)\n" +
            hotkeyLinesFromSettings(settingsPath, "");
        facts.settingsPath = settingsPath;
        facts.settingsValues = settingsValuesText(settingsPath);
        Win32HookLauncher launcher(Win32HookLauncher::Output::Discard);
        facts.hooks = hookStatusLines(readHookSettings(settingsPath, launcher));
        code = printStatus(facts, hid, out);
    } else {
        // The command ends right after it switched: the hook runs on without it.
        Win32HookLauncher launcher(Win32HookLauncher::Output::Discard);
        UserHooks hooks(launcher, nullptr, windowsSettingsPath());
        code = runCommand(command, hid, out, err, SORVANE_VERSION, &hooks);
    }
    writeStandard(STD_OUTPUT_HANDLE, out.str());
    writeStandard(STD_ERROR_HANDLE, err.str());
    return code;
}

// The hooks' lines (what the user's commands print, and how they ended) go to the system's
// debug output, as "sorvane.hooks: ...", where a debugger or a debug-output viewer shows
// them; every other line as before: warnings and information to standard error.
void toDebugOutput(std::string_view area, Severity severity, std::string_view text) {
    if (area == "hooks") {
        OutputDebugStringW(wideFromUtf8("sorvane.hooks: " + std::string(text) + "\n").c_str());
        return;
    }
    if (severity != Severity::Debug) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    }
}

}  // namespace
}  // namespace sorvane

int main() {
    using namespace sorvane;
    // Before anything loads a DLL: the program imports only DLLs that the loader takes from
    // the system (the known DLLs, and the common controls through the manifest's
    // side-by-side assembly), and loads the others (HID, SetupAPI) from its folder by hand.
    restrictDllSearchToSystemFolder();
    setDiagnosticsSink(toDebugOutput);
    const CommandLine command = parseCommandLine(commandArguments());
    if (command.kind != CommandKind::RunTray) {
        int code = kExitFailure;
        const int guarded =
            runGuarded([&] { code = runCommandLine(command); },
                       [](const std::string& text) {
                           writeStandard(STD_ERROR_HANDLE, "sorvane: " + text + "\n");
                       });
        return guarded == 0 ? code : guarded;
    }
    // An error that escapes is shown, and the exit status says the program failed.
    int exitCode = kExitOk;
    const int guarded = runGuarded(
        [&] {
            // Another copy runs: it shows its settings window, and this one gives way.
            NamedMutexLock locks;
            if (acquireProcessGuard(locks) == ProcessGuard::HeldElsewhere) {
                if (!reachRunningCopy()) {
                    // Another program squats the guard's name, or a copy hangs: ending
                    // without a word would look like a start that did nothing.
                    Win32MessageBox().showError(
                        std::string("Another copy of Sorvane seems to run, but it does not "
                                    "answer: the single-copy guard \"") +
                        kProcessGuardName +
                        "\" is held, and no Sorvane window was found. If Sorvane is not "
                        "running, another program holds that name.");
                    exitCode = kExitFailure;
                }
                return;
            }
            INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
            InitCommonControlsEx(&controls);
            runApplication(locks, command.showSettings);
        },
        [](const std::string& text) { Win32MessageBox().showError(text); });
    return guarded != kExitOk ? guarded : exitCode;
}
