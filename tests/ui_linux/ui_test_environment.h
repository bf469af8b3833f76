// SPDX-License-Identifier: MIT
// What a Qt test process sets up around its QApplication.
#pragma once

namespace sorvane::test {

// Before the QApplication: a private runtime folder (Qt warns at every start as root without
// one) and a dead session bus, so that the tray icon never goes over D-Bus and always docks
// into an XEmbed tray host.
void prepareQtEnvironment();

// After it: what the program sets as well. The window is hidden most of the time, so closing
// it or a message box must not end the application.
void configureApplication();

}  // namespace sorvane::test
