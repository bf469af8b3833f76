// SPDX-License-Identifier: MIT
// The program's logging categories on Linux, all named "sorvane.*" so that one rule turns
// their debug lines on for a bug report: QT_LOGGING_RULES="sorvane.*.debug=true". Warnings
// and information show by default. The hotkeys' category, sorvane.hotkeys, is their own.
#pragma once

#include <QLoggingCategory>

namespace sorvane {

Q_DECLARE_LOGGING_CATEGORY(lcApp)     // sorvane.app: the program itself
Q_DECLARE_LOGGING_CATEGORY(lcDevice)  // sorvane.device: the HID layer
Q_DECLARE_LOGGING_CATEGORY(lcHooks)   // sorvane.hooks: the user's commands and their output

// From now on the lines of base/diagnostics.h go to the category of their area
// ("device": sorvane.device, "hooks": sorvane.hooks, any other: sorvane.app) at their severity.
void sendDiagnosticsToQtLogging();

}  // namespace sorvane
