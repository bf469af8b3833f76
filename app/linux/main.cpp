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
#include "app/guarded_run.h"
#include "app/linux/close_requests.h"
#include "app/linux/display_check.h"
#include "app/linux/hid_roots.h"
#include "app/linux/named_lock.h"
#include "app/linux/qt_message_box.h"
#include "app/linux/qt_timer.h"
#include "app/linux/qt_ui_handover.h"
#include "app/linux/stderr_notices.h"
#include "app/process_guard.h"
#include "app/run_command.h"
#include "device/linux/hidraw_access.h"
#include "form/main.h"
#include "hotkeys/linux/desktop_hotkey_services.h"
#include "hotkeys/linux/settings_location.h"
#include "ui/linux/qt_view.h"

namespace sorvane {
namespace {

// Everything between the application's creation and the end of its loop. Returns when the
// loop has ended; the form and the services go before the application.
void runApplication(QApplication& app, NamedLock& locks) {
    qt::QtView view;
    QtTimer timer;
    QtUiHandover handover;
    QtMessageBox messageBox;
    const HidRoots roots = linuxHidRoots();
    HidrawAccess hid(roots.sys, roots.dev);
    StderrNotices notices;
    std::unique_ptr<TUSBHIDForm> form;

    HotkeyServices hotkeys = makeDesktopHotkeyServices(app, QDBusConnection::sessionBus(),
                                                       [&form](int id) { form->WMHotKey(id); });
    form = std::make_unique<TUSBHIDForm>(FormServices{view, timer, handover, messageBox, hid,
                                                      *hotkeys.hotkeys, *hotkeys.keys, locks,
                                                      notices, linuxSettingsPath()});
    view.attachForm(*form);
    timer.setOnTick([&form] { form->FingHIDTimerTimer(); });
    if (hotkeys.eventFilter) {
        app.installNativeEventFilter(hotkeys.eventFilter.get());
    }
    auto closeRequests = std::make_unique<CloseRequests>(
        [&form] { form->AppMessageFilter(AppMessage::Close); }, [&form] { form->EndSession(); });

    form->FormCreate();
    if (!form->terminateRequested() && !QSystemTrayIcon::isSystemTrayAvailable()) {
        // Qt docks the icon by itself once a tray host appears.
        std::fprintf(stderr,
                     "Sorvane: this desktop shows no notification area (tray) yet; the icon "
                     "appears when one starts. The hotkeys work meanwhile.\n");
    }
    if (!form->terminateRequested()) {
        QApplication::exec();
    }
    // Nothing may reach the form from here on: no more close requests, and a reader waiting
    // for the UI thread is let go before the form ends it.
    closeRequests.reset();
    handover.shutDown();
    form.reset();
}

}  // namespace
}  // namespace sorvane

int main(int argc, char** argv) {
    using namespace sorvane;
    // A command (switch, help, version) needs no display and leaves a running copy alone:
    // it is done before the guard and before Qt.
    const CommandLine command = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (command.kind != CommandKind::RunTray) {
        const HidRoots roots = linuxHidRoots();
        // The command says itself why the switch could not be opened.
        HidrawAccess hid(roots.sys, roots.dev, HidrawAccess::PermissionNotice::Quiet);
        return runCommand(command, hid, std::cout, std::cerr, SORVANE_VERSION);
    }

    // Before any thread starts, so that close requests reach the UI thread only.
    CloseRequests::blockSignalsEarly();

    const std::string noDisplay = missingDisplayReason();
    if (!noDisplay.empty()) {
        std::fprintf(stderr, "Sorvane cannot start: %s.\n", noDisplay.c_str());
        return 1;
    }

    // Another copy runs: give way silently.
    NamedLock locks;
    if (!acquireProcessGuard(locks)) {
        return 0;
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
    return runGuarded([&] { runApplication(app, locks); },
                      [](const std::string& text) {
                          QMessageBox::critical(nullptr, QStringLiteral("Sorvane"),
                                                QString::fromUtf8(text.c_str()));
                      });
}
