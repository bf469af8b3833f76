// SPDX-License-Identifier: MIT
// Notices for the user as desktop notifications, and on standard error as well: a desktop
// session keeps what a program writes there (the journal, ~/.xsession-errors), and a user who
// started Sorvane in a terminal reads it there.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>

#include <string>

#include "base/platform_services.h"

namespace sorvane {

class DesktopNotices final : public IUserNotices {
public:
    explicit DesktopNotices(QDBusConnection bus) : bus_(std::move(bus)) {}
    void notice(const std::string& text) override;

private:
    QDBusConnection bus_;
};

// The call that shows one desktop notification (org.freedesktop.Notifications.Notify).
QDBusMessage desktopNotification(const QString& summary, const QString& body);

// Posts one desktop notification and does not wait for it: nothing happens where no
// notification service runs.
void postDesktopNotification(QDBusConnection& bus, const QString& summary, const QString& body);

}  // namespace sorvane
