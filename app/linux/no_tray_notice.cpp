// SPDX-License-Identifier: MIT
#include "app/linux/no_tray_notice.h"

#include <QDBusMessage>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVariantMap>

#include <cstdio>

namespace sorvane {

bool sendDesktopNotification(QDBusConnection bus, const QString& summary, const QString& body) {
    if (!bus.isConnected()) {
        return false;
    }
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    notify << QStringLiteral("Sorvane") << 0U << QStringLiteral("sorvane") << summary << body
           << QStringList() << QVariantMap() << -1;
    // A notification service answers at once; a bus that would start one on demand gets a
    // few seconds.
    const QDBusMessage reply = bus.call(notify, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void checkForTrayLater(QDBusConnection bus) {
    QTimer::singleShot(kNoTrayNoticeDelay, [bus] {
        if (QSystemTrayIcon::isSystemTrayAvailable()) {
            return;  // Qt has docked the icon, or will as soon as the host asks
        }
        if (!sendDesktopNotification(bus, QString::fromUtf8(kNoTraySummary),
                                     QString::fromUtf8(kNoTrayBody))) {
            std::fprintf(stderr,
                         "Sorvane: this desktop shows no notification area (tray) yet; the icon "
                         "appears when one starts. The hotkeys work meanwhile; start Sorvane "
                         "again to open its settings.\n");
        }
    });
}

}  // namespace sorvane
