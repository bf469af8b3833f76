// SPDX-License-Identifier: MIT
// Plays the XDG desktop portal's GlobalShortcuts on a (private) session bus, for tests:
// CreateSession and BindShortcuts answer through Request objects as the real portal does,
// sessions can be closed, and a test asks it to report a shortcut as pressed. Every call it
// takes is printed on stdout, one line each:
//
//   register <app id>
//   create-session <session path>
//   bind <session path> <id>=<preferred trigger> [<description>]; ...
//   list <session path>
//   close <session path>
//
//   fake_portal [normal|deny|no-shortcuts|bind-says-failed|bind-says-failed-no-list|refuse-bind]
//
// deny: the desktop refuses the session. no-shortcuts: a portal without GlobalShortcuts.
// bind-says-failed: BindShortcuts binds, yet answers with a failure code, as one desktop's
// portal does; bind-says-failed-no-list: the same, and ListShortcuts never answers.
// refuse-bind: BindShortcuts answers with a failure code and binds nothing.
// Like one desktop does, a session binds only once: a second BindShortcuts fails; and the keys
// first bound to a shortcut id stay with it, whatever trigger a later session prefers.
//
// The test's own interface, org.sorvane.test.FakePortal on /org/freedesktop/portal/desktop:
//   Activate(s shortcut_id)                 Activated in the session bound last
//   ActivateIn(o session, s shortcut_id)    Activated in that session
//   Rebind(s shortcut_id, s trigger)        the user gives the shortcut other keys in the
//                                           desktop's settings: ShortcutsChanged
//   Unbind(s shortcut_id)                   the user removes the shortcut: ShortcutsChanged
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <cstdio>

// One entry of the a(sa{sv}) list ListShortcuts answers with.
struct Shortcut {
    QString id;
    QVariantMap properties;
};
Q_DECLARE_METATYPE(Shortcut)

QDBusArgument& operator<<(QDBusArgument& out, const Shortcut& shortcut) {
    out.beginStructure();
    out << shortcut.id << shortcut.properties;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, Shortcut& shortcut) {
    in.beginStructure();
    in >> shortcut.id >> shortcut.properties;
    in.endStructure();
    return in;
}

namespace {

const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");

void record(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

class FakePortal final : public QDBusVirtualObject {
public:
    FakePortal(QDBusConnection bus, QString mode) : bus_(std::move(bus)), mode_(std::move(mode)) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        const QString call = message.interface() + QLatin1Char('.') + message.member();
        if (call == QStringLiteral("org.freedesktop.host.portal.Registry.Register")) {
            record(QStringLiteral("register ") + message.arguments().value(0).toString());
            return reply(message, {});
        }
        if (message.interface() == QStringLiteral("org.freedesktop.portal.GlobalShortcuts")) {
            if (mode_ == QStringLiteral("no-shortcuts")) {
                return fail(message, QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"));
            }
            if (message.member() == QStringLiteral("CreateSession")) {
                return createSession(message);
            }
            if (message.member() == QStringLiteral("BindShortcuts")) {
                return bindShortcuts(message);
            }
            if (message.member() == QStringLiteral("ListShortcuts")) {
                return listShortcuts(message);
            }
        }
        if (call == QStringLiteral("org.freedesktop.portal.Session.Close")) {
            record(QStringLiteral("close ") + message.path());
            open_.remove(message.path());
            bound_.remove(message.path());
            return reply(message, {});
        }
        if (call == QStringLiteral("org.sorvane.test.FakePortal.Activate")) {
            activated(lastBound_, message.arguments().value(0).toString());
            return reply(message, {});
        }
        if (call == QStringLiteral("org.sorvane.test.FakePortal.Rebind")) {
            keysOf_.insert(message.arguments().value(0).toString(),
                           message.arguments().value(1).toString());
            shortcutsChanged(lastBound_);
            return reply(message, {});
        }
        if (call == QStringLiteral("org.sorvane.test.FakePortal.Unbind")) {
            bound_[lastBound_].removeAll(message.arguments().value(0).toString());
            shortcutsChanged(lastBound_);
            return reply(message, {});
        }
        if (call == QStringLiteral("org.sorvane.test.FakePortal.ActivateIn")) {
            const auto session = qdbus_cast<QDBusObjectPath>(message.arguments().value(0));
            activated(session.path(), message.arguments().value(1).toString());
            return reply(message, {});
        }
        return fail(message, QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"));
    }

private:
    static QVariantMap options(const QDBusMessage& message, int index) {
        return qdbus_cast<QVariantMap>(message.arguments().value(index));
    }
    QString below(const char* kind, const QDBusMessage& message, const QString& token) const {
        QString sender = message.service().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
        return QStringLiteral("%1/%2/%3/%4").arg(kPortalPath, QLatin1String(kind), sender, token);
    }
    bool reply(const QDBusMessage& message, const QList<QVariant>& arguments) {
        QDBusMessage answer = message.createReply(arguments);
        return bus_.send(answer);
    }
    bool fail(const QDBusMessage& message, const QString& error) {
        return bus_.send(message.createErrorReply(error, QStringLiteral("not here")));
    }
    // The answer of a request comes after the method has returned its path.
    void respondLater(const QString& requestPath, uint response, const QVariantMap& results) {
        QTimer::singleShot(10, [this, requestPath, response, results] {
            QDBusMessage signal = QDBusMessage::createSignal(
                requestPath, QStringLiteral("org.freedesktop.portal.Request"),
                QStringLiteral("Response"));
            signal << response << results;
            bus_.send(signal);
        });
    }

    bool createSession(const QDBusMessage& message) {
        const QVariantMap given = options(message, 0);
        const QString request =
            below("request", message, given.value(QStringLiteral("handle_token")).toString());
        const QString session = below(
            "session", message, given.value(QStringLiteral("session_handle_token")).toString());
        record(QStringLiteral("create-session ") + session);
        reply(message, {QVariant::fromValue(QDBusObjectPath(request))});
        if (mode_ == QStringLiteral("deny")) {
            respondLater(request, 2, {});
        } else {
            open_.insert(session);
            respondLater(request, 0, {{QStringLiteral("session_handle"), session}});
        }
        return true;
    }

    bool bindShortcuts(const QDBusMessage& message) {
        const QString session = qdbus_cast<QDBusObjectPath>(message.arguments().value(0)).path();
        QStringList shortcuts;
        QStringList ids;
        QList<Shortcut> bound;
        const auto list = qvariant_cast<QDBusArgument>(message.arguments().value(1));
        list.beginArray();
        while (!list.atEnd()) {
            QString id;
            QVariantMap properties;
            list.beginStructure();
            list >> id >> properties;
            list.endStructure();
            ids << id;
            const QString asked = properties.value(QStringLiteral("preferred_trigger")).toString();
            const QString keys = keysOf_.value(id, asked);
            keysOf_.insert(id, keys);
            bound.append({id, {{QStringLiteral("trigger_description"), desktopStyle(keys)}}});
            shortcuts << QStringLiteral("%1=%2 [%3]")
                             .arg(id,
                                  properties.value(QStringLiteral("preferred_trigger")).toString(),
                                  properties.value(QStringLiteral("description")).toString());
        }
        list.endArray();
        record(QStringLiteral("bind ") + session + QLatin1Char(' ') +
               shortcuts.join(QStringLiteral("; ")));
        if (!open_.contains(session) || bound_.contains(session)) {
            return fail(message, QStringLiteral("org.freedesktop.portal.Error.Failed"));
        }
        const QString request =
            below("request", message,
                  options(message, 3).value(QStringLiteral("handle_token")).toString());
        reply(message, {QVariant::fromValue(QDBusObjectPath(request))});
        if (mode_ == QStringLiteral("refuse-bind")) {
            respondLater(request, 2, {});
            return true;
        }
        bound_.insert(session, ids);
        lastBound_ = session;
        if (mode_.startsWith(QStringLiteral("bind-says-failed"))) {
            respondLater(request, 2, {});
        } else {
            respondLater(request, 0, {{QStringLiteral("shortcuts"), QVariant::fromValue(bound)}});
        }
        return true;
    }

    // "CTRL+ALT+1" as one desktop writes it: "Ctrl+Alt+1".
    static QString desktopStyle(const QString& trigger) {
        QString text = trigger;
        text.replace(QStringLiteral("CTRL"), QStringLiteral("Ctrl"));
        text.replace(QStringLiteral("ALT"), QStringLiteral("Alt"));
        return text;
    }

    // The shortcuts bound in a session, as ListShortcuts and ShortcutsChanged give them.
    QList<Shortcut> boundIn(const QString& session) const {
        QList<Shortcut> listed;
        for (const QString& id : bound_.value(session)) {
            listed.append(
                {id, {{QStringLiteral("trigger_description"), desktopStyle(keysOf_.value(id))}}});
        }
        return listed;
    }

    void shortcutsChanged(const QString& session) {
        QDBusMessage signal = QDBusMessage::createSignal(
            kPortalPath, QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
            QStringLiteral("ShortcutsChanged"));
        signal << QVariant::fromValue(QDBusObjectPath(session))
               << QVariant::fromValue(boundIn(session));
        bus_.send(signal);
    }

    bool listShortcuts(const QDBusMessage& message) {
        const QString session = qdbus_cast<QDBusObjectPath>(message.arguments().value(0)).path();
        record(QStringLiteral("list ") + session);
        const QString request =
            below("request", message,
                  options(message, 1).value(QStringLiteral("handle_token")).toString());
        reply(message, {QVariant::fromValue(QDBusObjectPath(request))});
        if (mode_ == QStringLiteral("bind-says-failed-no-list")) {
            return true;
        }
        respondLater(request, 0,
                     {{QStringLiteral("shortcuts"), QVariant::fromValue(boundIn(session))}});
        return true;
    }

    void activated(const QString& session, const QString& shortcut) {
        QDBusMessage signal = QDBusMessage::createSignal(
            kPortalPath, QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
            QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(session)) << shortcut
               << QVariant::fromValue(qulonglong{0}) << QVariantMap();
        bus_.send(signal);
    }

    QDBusConnection bus_;
    QString mode_;
    QSet<QString> open_;
    QHash<QString, QStringList> bound_;  // session -> the ids bound in it
    QHash<QString, QString> keysOf_;     // shortcut id -> the trigger it was first bound to
    QString lastBound_ = QStringLiteral("/");
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qDBusRegisterMetaType<Shortcut>();
    qDBusRegisterMetaType<QList<Shortcut>>();
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("normal");
    QDBusConnection bus = QDBusConnection::sessionBus();
    FakePortal portal(bus, mode);
    if (!bus.registerVirtualObject(kPortalPath, &portal, QDBusConnection::SubPath) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "fake_portal: cannot take the portal's name\n");
        return 1;
    }
    record(QStringLiteral("ready"));
    return QCoreApplication::exec();
}
