// SPDX-License-Identifier: MIT
// Plays a desktop's notification service (org.freedesktop.Notifications) on a private session
// bus, for tests. Each notification it is sent is printed on stdout as one line:
//
//   notify <app name> | <summary> | <body>
//
// with the body's line ends written as "\n".
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QStringList>
#include <cstdio>

namespace {

// Answers the notification calls a program makes on the session bus and turns each Notify into a
// line on stdout. main registers the object before it takes the bus name, so a caller that finds
// the name also finds the object. It prints "ready" only after both have succeeded, so a test can
// wait for that line before it starts the program. From then on Qt's event loop passes calls to
// handleMessage, which sends the replies itself.
class FakeNotifications final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override {
        if (message.interface() != QStringLiteral("org.freedesktop.Notifications")) {
            return false;
        }
        if (message.member() == QStringLiteral("Notify")) {
            // value() gives an empty QVariant for an argument that is absent, so a short call
            // prints empty fields.
            const QVariantList a = message.arguments();
            QString body = a.value(4).toString();
            body.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
            std::printf("notify %s | %s | %s\n", a.value(0).toString().toUtf8().constData(),
                        a.value(3).toString().toUtf8().constData(), body.toUtf8().constData());
            // Stdout is fully buffered when it is a pipe; without the flush a waiting test would
            // not see the line.
            std::fflush(stdout);
            // Incremented before use, so the first reply carries 1: the protocol does not allow 0
            // as an id.
            return bus.send(message.createReply(QVariantList{QVariant::fromValue(++lastId_)}));
        }
        if (message.member() == QStringLiteral("GetCapabilities")) {
            return bus.send(message.createReply(QVariantList{QStringList{QStringLiteral("body")}}));
        }
        if (message.member() == QStringLiteral("GetServerInformation")) {
            return bus.send(
                message.createReply({QStringLiteral("fake"), QStringLiteral("sorvane tests"),
                                     QStringLiteral("1"), QStringLiteral("1.2")}));
        }
        return false;
    }

private:
    uint lastId_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    FakeNotifications service;
    if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &service) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        std::fprintf(stderr, "fake_notifications: cannot take the name on the session bus\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
