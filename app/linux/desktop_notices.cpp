// SPDX-License-Identifier: MIT
#include "app/linux/desktop_notices.h"

#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include <cstdio>
#include <string_view>

namespace sorvane {

// Delivers a notice first to standard error, then over D-Bus, so the text is written out even when
// the bus is not connected. desktopNotification only builds the call; postDesktopNotification
// checks the connection and sends it.
QDBusMessage desktopNotification(const QString& summary, const QString& body) {
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The argument order and types must match Notify's signature: 0U, unsigned, replaces no
    // earlier notification, and -1 leaves the timeout to the server.
    notify << QStringLiteral("Sorvane") << 0U << QStringLiteral("sorvane") << summary << body
           << QStringList() << QVariantMap() << -1;
    return notify;
}

void postDesktopNotification(QDBusConnection& bus, const QString& summary, const QString& body) {
    if (bus.isConnected()) {
        QDBusMessage notify = desktopNotification(summary, body);
        // Otherwise the bus could start a notification service just for this message.
        notify.setAutoStartService(false);
        bus.send(notify);
    }
}

void DesktopNotices::notice(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    // The notification has its own title: the body goes without the program's name.
    constexpr std::string_view kPrefix = "Sorvane: ";
    // "Sorvane: ready" becomes "ready"; text without the prefix passes unchanged.
    const std::string body =
        std::string_view(text).starts_with(kPrefix) ? text.substr(kPrefix.size()) : text;
    postDesktopNotification(bus_, QStringLiteral("Sorvane"), QString::fromStdString(body));
}

}  // namespace sorvane
