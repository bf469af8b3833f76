// SPDX-License-Identifier: MIT
// Sorvane on Linux: the process guard, the application, the hidden main window and the loop.
#include <QApplication>
#include <QDBusConnection>
#include <QMessageBox>
#include <QSystemTrayIcon>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/form_end.h"
#include "app/guarded_run.h"
#include "app/linux/close_requests.h"
#include "app/linux/desktop_notices.h"
#include "app/linux/desktop_session.h"
#include "app/linux/display_check.h"
#include "app/linux/hid_roots.h"
#include "app/linux/hidraw_events.h"
#include "app/linux/keyboard_grab_watch.h"
#include "app/linux/keys_service_link.h"
#include "app/linux/log_categories.h"
#include "app/linux/named_lock.h"
#include "app/linux/no_tray_notice.h"
#include "app/linux/qt_message_box.h"
#include "app/linux/qt_timer.h"
#include "app/linux/qt_ui_handover.h"
#include "app/linux/running_copy_socket.h"
#include "app/process_guard.h"
#include "app/run_command.h"
#include "app/status_report.h"
#include "device/linux/hidraw_access.h"
#include "form/main.h"
#include "hotkeys/keys_service_report.h"
#include "hotkeys/linux/desktop_hotkey_services.h"
#include "hotkeys/linux/hook_launcher.h"
#include "hotkeys/linux/settings_location.h"
#include "hotkeys/settings_summary.h"
#include "ui/linux/qt_view.h"

namespace sorvane {
namespace {

// Each line of a text indented by two spaces, for the status report.
std::string indented(const std::string& lines) {
    std::string text;
    std::size_t begin = 0;
    while (begin < lines.size()) {
        std::size_t end = lines.find('\n', begin);
        end = end == std::string::npos ? lines.size() : end;
        text += "  " + lines.substr(begin, end - begin) + "\n";
        begin = end + 1;
    }
    return text;
}

// `sorvane status`: needs no display; asks a running copy how its hotkeys fared.
int runStatus(IHidAccess& hid) {
    StatusFacts facts;
    facts.version = SORVANE_VERSION;
    facts.session = describeSession();
    const std::string via = waylandSession() ? "through the desktop portal's global shortcuts"
                                             : "through X11 key grabs";
    const std::string settingsPath = linuxSettingsPath();
    const RunningCopyReply running = askRunningCopy(kHotkeyStateRequest);
    if (running.kind == RunningCopyReply::Kind::Answered) {
        facts.hotkeys = "  (the running copy, " + via + ")\n" + indented(running.text);
    } else if (running.kind == RunningCopyReply::Kind::NoAnswer) {
        facts.hotkeys =
            "  (a copy of Sorvane runs but did not answer; its tray icon's tooltip tells which "
            "work. The settings ask for these, " +
            via + ")\n" + hotkeyLinesFromSettings(settingsPath, "");
    } else {
        facts.hotkeys =
            "  (Sorvane is not running, so none is registered; it would ask for "
            "these, " +
            via + ")\n" + hotkeyLinesFromSettings(settingsPath, "");
    }
    facts.settingsPath = settingsPath;
    facts.settingsValues = settingsValuesText(settingsPath);
    PosixHookLauncher launcher(PosixHookLauncher::Output::Discard);
    facts.hooks = hookStatusLines(readHookSettings(settingsPath, launcher));
    facts.accessRuleNeeded = true;
    facts.accessRule = installedUdevRule();
    facts.keysService = keysServiceState();
    return printStatus(facts, hid, std::cout);
}

// The keys service knows a session by its logind id; outside such a session there is
// nothing to tell it.
// While another X11 client holds the keyboard (a screen locker that does not tell logind), no
// hotkey reaches Sorvane, so none is said to be held.
void tellKeysService(const TUSBHIDForm& form, KeysServiceLink& service, bool keyboardTaken) {
    const QByteArray session = qgetenv("XDG_SESSION_ID");
    if (session.isEmpty()) {
        return;
    }
    SessionReport report;
    for (std::size_t i = 0; i < kHotkeyCount; ++i) {
        const unsigned key = form.HotkeyVirtualKey(i);
        if (key >= 0x30 && key <= 0x39) {
            report.digits[i] = static_cast<int>(key - 0x30);
            report.held[i] = form.HotkeyHeld(i) && !keyboardTaken;
        }
    }
    service.tell(sessionReportMessage(session.toStdString(), report));
}

// Everything between the application's creation and the end of its loop. Returns when the
// loop has ended; the form and the services go before the application. `guardOff` is what
// the user is told when the single-copy guard is off; empty when it is held.
void runApplication(QApplication& app, NamedLock& locks, bool showSettings,
                    const std::string& guardOff) {
    QtView view;
    QtTimer timer;
    QtUiHandover handover;
    QtMessageBox messageBox;
    const HidRoots roots = linuxHidRoots();
    // The form tells the user about a switch this user may not open, once per plug-in.
    HidrawAccess hid(roots.sys, roots.dev, HidrawAccess::PermissionNotice::Quiet);
    DesktopNotices notices(QDBusConnection::sessionBus());
    PosixHookLauncher hookLauncher;
    std::unique_ptr<TUSBHIDForm> form;

    HotkeyServices hotkeys = makeDesktopHotkeyServices(app, QDBusConnection::sessionBus(),
                                                       [&form](int id) { form->WMHotKey(id); });
    // The form ends here, after everything below that reaches it (close requests, device
    // events, the socket of later starts) and before the services above, however this
    // function is left. A reader waiting for the UI thread is let go first.
    const FormEnd formEnd(form, [&handover] { handover.shutDown(); });
    form = std::make_unique<TUSBHIDForm>(
        FormServices{view, timer, handover, messageBox, hid, *hotkeys.hotkeys, *hotkeys.keys, locks,
                     notices, linuxSettingsPath(), &hookLauncher, realSleeper()});
    view.attachEvents(*form);
    // Where the keys service runs, it is told which hotkeys this session's Sorvane holds, so
    // that it leaves those to Sorvane while the session is unlocked.
    KeysServiceLink keysService;
    std::unique_ptr<KeyboardGrabWatch> grabWatch;
    const auto tell = [&form, &keysService, &grabWatch] {
        tellKeysService(*form, keysService, grabWatch && grabWatch->grabbed());
    };
    if (!waylandSession()) {
        grabWatch =
            std::make_unique<KeyboardGrabWatch>(qEnvironmentVariable("DISPLAY").toStdString(), tell,
                                                [&keysService] { return keysService.connected(); });
    }
    form->onHotkeyStatusChange(tell);
    timer.setOnTick([&form] { form->FingHIDTimerTimer(); });
    if (hotkeys.eventFilter) {
        app.installNativeEventFilter(hotkeys.eventFilter.get());
    }
    auto closeRequests = std::make_unique<CloseRequests>(
        [&form] { form->AppMessageFilter(AppMessage::Close); }, [&form] { form->EndSession(); });
    // A hidraw node that arrives brings the search forward; the timer alone finds the switch
    // where there are no such events.
    auto deviceEvents = std::make_unique<HidrawEvents>([&form] { form->WMDeviceChange(); });
    if (deviceEvents->source() == HidrawEvents::Source::None) {
        qCWarning(lcApp, "Sorvane: %s; the switch is looked for every two seconds.",
                  deviceEvents->reason().c_str());
    }

    // A later start asks this copy to show its settings: the one way in where no tray shows.
    const RunningCopyListener listener([&form](const std::string& request) -> std::string {
        if (request == kShowSettingsRequest) {
            form->Setting1Click();
            return "shown\n";
        }
        if (request == kHotkeyStateRequest) {
            return form->HotkeyStatusText() + "\n";
        }
        return "unknown request\n";
    });

    if (!guardOff.empty()) {
        notices.notice(guardOff);
    }
    form->FormCreate();
    if (!form->terminateRequested() && showSettings) {
        form->Setting1Click();
    }
    if (!form->terminateRequested()) {
        // Qt docks the icon by itself once a tray host appears; where none has appeared after
        // a while, the user is told how to reach Sorvane without it.
        checkForTrayLater(QDBusConnection::sessionBus());
    }
    if (!form->terminateRequested()) {
        QApplication::exec();
    }
}

}  // namespace
}  // namespace sorvane

int main(int argc, char** argv) {
    using namespace sorvane;
    // What the Qt-free layers say goes to the sorvane.* logging categories, commands included.
    sendDiagnosticsToQtLogging();
    // A command (switch, help, version) needs no display and leaves a running copy alone:
    // it is done before the guard and before Qt.
    const CommandLine command = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (command.kind != CommandKind::RunTray) {
        const HidRoots roots = linuxHidRoots();
        // The command says itself why the switch could not be opened.
        HidrawAccess hid(roots.sys, roots.dev, HidrawAccess::PermissionNotice::Quiet);
        if (command.kind == CommandKind::Status) {
            return runStatus(hid);
        }
        // The command ends right after it switched: the hook runs on without it.
        PosixHookLauncher launcher(PosixHookLauncher::Output::Discard);
        UserHooks hooks(launcher, nullptr, linuxSettingsPath());
        return runCommand(command, hid, std::cout, std::cerr, SORVANE_VERSION, &hooks);
    }

    // Before any thread starts, so that close requests reach the UI thread only.
    CloseRequests::blockSignalsEarly();

    const std::string noDisplay = missingDisplayReason();
    if (!noDisplay.empty()) {
        // The program's own error output, like the command line's: a line for the user who
        // started it, not a log line, so not under a logging category.
        std::fprintf(stderr, "Sorvane cannot start: %s.\n", noDisplay.c_str());
        return 1;
    }

    // Another copy runs: it shows its settings window, and this one gives way.
    NamedLock locks;
    const ProcessGuard guard = acquireProcessGuard(locks);
    if (guard == ProcessGuard::HeldElsewhere) {
        askRunningCopy(kShowSettingsRequest);
        return 0;
    }
    std::string guardOff;
    if (guard == ProcessGuard::Off) {
        // Said once the notices can be given, which also print it on standard error.
        guardOff = processGuardOffNotice(locks.unavailableReason());
    }

    // Hotkeys and key releases need X11; on a Wayland desktop that means XWayland, not the
    // native Wayland platform that Qt would otherwise pick there.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);  // the main window is hidden
    QApplication::setApplicationName(QStringLiteral("sorvane"));
    QApplication::setDesktopFileName(QStringLiteral("org.sorvane.Sorvane"));
    // An error that escapes is shown, and the exit status says the program failed.
    return runGuarded([&] { runApplication(app, locks, command.showSettings, guardOff); },
                      [](const std::string& text) {
                          QMessageBox::critical(nullptr, QStringLiteral("Sorvane"),
                                                QString::fromUtf8(text.c_str()));
                      });
}
