// SPDX-License-Identifier: MIT
#include "app/linux/log_categories.h"

#include <QString>

#include <string_view>

#include "base/diagnostics.h"

namespace sorvane {

// Defines the logging categories and, once sendDiagnosticsToQtLogging() has installed
// toQtLogging() as the sink, sends each diagnostics line to the category its area picks, at the
// level its severity picks.
Q_LOGGING_CATEGORY(lcApp, "sorvane.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDevice, "sorvane.device", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHooks, "sorvane.hooks", QtInfoMsg)

namespace {

void toQtLogging(std::string_view area, Severity severity, std::string_view text) {
    // A pointer to the category's function, which the qC macros call themselves.
    const auto category = area == "device" ? &lcDevice : area == "hooks" ? &lcHooks : &lcApp;
    const QString message = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    switch (severity) {
        case Severity::Debug:
            // Without noquote(), Qt would print the QString in quotes and escaped.
            qCDebug(category).noquote() << message;
            break;
        case Severity::Info:
            qCInfo(category).noquote() << message;
            break;
        case Severity::Warning:
            qCWarning(category).noquote() << message;
            break;
    }
}

}  // namespace

void sendDiagnosticsToQtLogging() {
    setDiagnosticsSink(toQtLogging);
}

}  // namespace sorvane
