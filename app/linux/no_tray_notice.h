// SPDX-License-Identifier: MIT
// Where no notification area shows the icon, the user would see nothing of Sorvane at all.
// Some seconds after start (a tray host started with the session may come up later than
// Sorvane), if there is still no notification area, this tells the user once: through the
// desktop's notification service, or, where there is none either, on standard error.
#pragma once

#include <QDBusConnection>

#include <chrono>

namespace sorvane {

inline constexpr std::chrono::milliseconds kNoTrayNoticeDelay{3000};

// What the notice says, summary and body.
inline constexpr const char* kNoTraySummary = "Sorvane runs, but its icon has nowhere to show";
inline constexpr const char* kNoTrayBody =
    "This desktop has no notification area (system tray). The hotkeys work; start Sorvane "
    "again to open its settings. On GNOME, install the AppIndicator extension "
    "(gnome-shell-extension-appindicator) to see the icon.";

// Sends one desktop notification; false when no notification service answers.
bool sendDesktopNotification(const QDBusConnection& bus, const QString& summary,
                             const QString& body);

// Arms the check; call once the application runs. `bus` is the session bus.
void checkForTrayLater(const QDBusConnection& bus);

}  // namespace sorvane
