// SPDX-License-Identifier: MIT
#include "app/linux/no_tray_notice.h"

#include "app/linux/desktop_notices.h"

#include <QDBusMessage>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>

namespace sorvane {

bool sendDesktopNotification(const QDBusConnection& bus, const QString& summary,
                             const QString& body) {
    if (!bus.isConnected()) {
        return false;
    }
    const QDBusMessage notify = desktopNotification(summary, body);
    // A notification service answers at once; a bus that would start one on demand gets a
    // few seconds.
    const QDBusMessage reply = bus.call(notify, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void checkForTrayLater(const QDBusConnection& bus) {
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
