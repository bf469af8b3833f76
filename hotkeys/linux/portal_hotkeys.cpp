// SPDX-License-Identifier: MIT
#include "hotkeys/linux/portal_hotkeys.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>
#include <utility>

#include "hotkeys/hotkey_bindings.h"
#include "hotkeys/linux/hotkeys_log.h"

namespace sorvane {
namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString kSessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// One entry of BindShortcuts' a(sa{sv}) list.
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

// What the desktop shows in its shortcut settings: an id that says what the shortcut does,
// and a description a person understands.
struct ShortcutName {
    QString id;
    QString description;
    const char* label;  // as the tooltip names the hotkey
};

ShortcutName nameOf(int hotkeyId) {
    if (const HotkeyBinding* binding = bindingOf(hotkeyId)) {
        return {QString::fromLatin1(binding->shortcutId),
                QString::fromLatin1(binding->shortcutDescription), binding->action};
    }
    return {QStringLiteral("hotkey-%1").arg(hotkeyId),
            QStringLiteral("Sorvane hotkey %1").arg(hotkeyId), "Hotkey"};
}

// The trigger as the desktop portal takes it, e.g. "CTRL+ALT+1"; empty for a key that has no
// name there (only digits and letters are ever asked for).
QString triggerText(unsigned modifiers, unsigned virtualKey) {
    const bool digit = virtualKey >= 0x30 && virtualKey <= 0x39;
    const bool letter = virtualKey >= 0x41 && virtualKey <= 0x5A;
    if (!digit && !letter) {
        return {};
    }
    QString text;
    if ((modifiers & kModControl) != 0) {
        text += QStringLiteral("CTRL+");
    }
    if ((modifiers & kModAlt) != 0) {
        text += QStringLiteral("ALT+");
    }
    text += QChar(static_cast<char16_t>(virtualKey));
    return text;
}

// A trigger as desktops write it, reduced so that the same keys compare equal: "CTRL+ALT+1",
// "Ctrl+Alt+1" and "Press <Control><Alt>1" all become "CTRLALT1".
QString comparableTrigger(QString text) {
    text = text.toUpper();
    text.remove(QStringLiteral("PRESS"));
    text.replace(QStringLiteral("CONTROL"), QStringLiteral("CTRL"));
    QString kept;
    for (const QChar c : text) {
        if (c.isLetterOrNumber()) {
            kept += c;
        }
    }
    return kept;
}

// The part of a request or session path that names this connection: its unique name without
// the colon, dots turned into underscores.
QString senderPart(const QDBusConnection& bus) {
    QString sender = bus.baseService();
    if (sender.startsWith(QLatin1Char(':'))) {
        sender.remove(0, 1);
    }
    return sender.replace(QLatin1Char('.'), QLatin1Char('_'));
}

}  // namespace
}  // namespace sorvane

Q_DECLARE_METATYPE(sorvane::PortalShortcut)

namespace sorvane {
namespace {

QDBusArgument& operator<<(QDBusArgument& out, const PortalShortcut& shortcut) {
    out.beginStructure();
    out << shortcut.id << shortcut.properties;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, PortalShortcut& shortcut) {
    in.beginStructure();
    in >> shortcut.id >> shortcut.properties;
    in.endStructure();
    return in;
}

}  // namespace

PortalHotkeys::PortalHotkeys(QDBusConnection bus, std::unique_ptr<IHotkeys> fallback,
                             std::function<void(int id)> onHotkey, std::function<void()> onFallback,
                             const QString& appId)
    : bus_(std::move(bus)),
      fallback_(std::move(fallback)),
      onHotkey_(std::move(onHotkey)),
      onFallback_(std::move(onFallback)) {
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    if (!bus_.isConnected()) {
        // No session bus at all: nothing to ask. Once the form has registered, go over.
        QTimer::singleShot(0, this, [this] { fallBack(); });
        return;
    }
    // A program that runs outside a sandbox names itself before its first portal call; a
    // portal too old to know this ignores it.
    QDBusMessage registration = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, QStringLiteral("org.freedesktop.host.portal.Registry"),
        QStringLiteral("Register"));
    registration.setArguments({appId, QVariantMap()});
    bus_.send(registration);
    bus_.connect(kPortalService, kPortalPath, kShortcutsInterface, QStringLiteral("Activated"),
                 this, SLOT(shortcutActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    bus_.connect(kPortalService, kPortalPath, kShortcutsInterface,
                 QStringLiteral("ShortcutsChanged"), this, SLOT(shortcutsChanged(QDBusMessage)));
}

PortalHotkeys::~PortalHotkeys() {
    stopListening();
    closeSession();
}

HotkeyResult PortalHotkeys::registerHotKey(int id, unsigned modifiers, unsigned virtualKey) {
    if (fellBack_) {
        HotkeyResult result = fallback_->registerHotKey(id, modifiers, virtualKey);
        fallbackResults_[id] = result;
        return result;
    }
    unregisterHotKey(id);
    if (triggerText(modifiers, virtualKey).isEmpty()) {
        return HotkeyResult::refused("the desktop's shortcuts have no name for this key");
    }
    for (const auto& [otherId, held] : registrations_) {
        if (held.modifiers == modifiers && held.virtualKey == virtualKey) {
            // As the system would refuse it.
            return HotkeyResult::refused(kHeldByAnotherHotkey);
        }
    }
    registrations_[id] = {modifiers, virtualKey};
    desktopAnswered_ = false;
    scheduleBind();
    return HotkeyResult::registered();
}

void PortalHotkeys::unregisterHotKey(int id) {
    if (fellBack_) {
        fallback_->unregisterHotKey(id);
        fallbackResults_.erase(id);
        return;
    }
    if (registrations_.erase(id) != 0) {
        desktopAnswered_ = false;
        scheduleBind();
    }
}

std::optional<HotkeyResult> PortalHotkeys::currentResult(int id) const {
    if (fellBack_) {
        const auto found = fallbackResults_.find(id);
        return found == fallbackResults_.end() ? std::nullopt
                                               : std::optional<HotkeyResult>(found->second);
    }
    if (registrations_.count(id) == 0) {
        return std::nullopt;
    }
    // Until the desktop has answered, the registration stands as asked.
    if (desktopAnswered_ && desktopListed_ && desktopTriggers_.count(id) == 0) {
        return HotkeyResult::refused("the desktop did not bind it");
    }
    return HotkeyResult::registered();
}

std::string PortalHotkeys::note() const {
    if (fellBack_) {
        return "The desktop took no hotkeys: they work only while an X11 window has the focus.";
    }
    if (!registrations_.empty() && !desktopAnswered_) {
        return "Hotkeys asked of the desktop: waiting for its answer.";
    }
    // One desktop, when the keys are taken, says the shortcut is bound and never reports a
    // press: so a hotkey that does nothing may be held by another program.
    std::string note =
        "Hotkeys set by the desktop. If one does nothing, another program may hold its keys: "
        "pick another digit, or other keys in the desktop's shortcut settings.";
    return note + desktopKeysText();
}

std::string PortalHotkeys::desktopKeysText() const {
    if (!desktopListed_) {
        return {};
    }
    // The desktop may bind another trigger than the one asked for, or let the user pick one,
    // or keep the keys it has for a shortcut it knows: its choice stands, and Activated names
    // the shortcut, not the keys. So the tooltip names the keys the desktop chose, and says
    // where they are not those of the digits.
    std::string bound;
    std::string kept;
    for (const auto& [id, held] : registrations_) {
        const auto found = desktopTriggers_.find(id);
        if (found == desktopTriggers_.end()) {
            continue;
        }
        const QString& keys = found->second;
        const std::string named = std::string(nameOf(id).label) + " on " +
                                  (keys.isEmpty() ? std::string("no keys") : keys.toStdString());
        bound += (bound.empty() ? "" : "; ") + named;
        if (comparableTrigger(keys) !=
            comparableTrigger(triggerText(held.modifiers, held.virtualKey))) {
            kept += (kept.empty() ? "" : "; ") + named;
        }
    }
    std::string text;
    if (!bound.empty()) {
        text += "\nThe desktop bound: " + bound + ".";
    }
    if (!kept.empty()) {
        text += "\nThe desktop keeps its own keys: " + kept + ".";
    }
    return text;
}

void PortalHotkeys::onNoteChange(std::function<void()> changed) {
    onNoteChange_ = std::move(changed);
}

// The form changes one id at a time (unregister three, register three): bind once, after it.
void PortalHotkeys::scheduleBind() {
    if (bindScheduled_) {
        return;
    }
    bindScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        bindScheduled_ = false;
        bindNow();
    });
}

void PortalHotkeys::bindNow() {
    if (fellBack_) {
        return;
    }
    if (step_ != Step::Idle) {
        bindAgain_ = true;
        return;
    }
    // The new session takes the old one's path: it is created once the old one is gone.
    if (!closeSession(true) && !registrations_.empty()) {
        createSession();
    }
}

void PortalHotkeys::createSession() {
    step_ = Step::CreatingSession;
    QVariantMap options;
    options.insert(QStringLiteral("session_handle_token"), QStringLiteral("sorvane"));
    callWithRequest(kShortcutsInterface, QStringLiteral("CreateSession"), {}, options);
}

void PortalHotkeys::bindShortcuts() {
    step_ = Step::Binding;
    QList<PortalShortcut> shortcuts;
    for (const auto& [id, held] : registrations_) {
        const ShortcutName name = nameOf(id);
        QVariantMap properties;
        properties.insert(QStringLiteral("description"), name.description);
        properties.insert(QStringLiteral("preferred_trigger"),
                          triggerText(held.modifiers, held.virtualKey));
        shortcuts.append({name.id, properties});
    }
    callWithRequest(
        kShortcutsInterface, QStringLiteral("BindShortcuts"),
        {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(shortcuts), QString()},
        {});
}

void PortalHotkeys::checkBinding() {
    step_ = Step::CheckingBinding;
    callWithRequest(kShortcutsInterface, QStringLiteral("ListShortcuts"),
                    {QVariant::fromValue(QDBusObjectPath(session_))}, {});
}

bool PortalHotkeys::listsOurShortcuts(const QVariantMap& results) const {
    const auto listed =
        qdbus_cast<QList<PortalShortcut>>(results.value(QStringLiteral("shortcuts")));
    for (const PortalShortcut& shortcut : listed) {
        for (const auto& [id, held] : registrations_) {
            if (nameOf(id).id == shortcut.id) {
                return true;
            }
        }
    }
    return false;
}

void PortalHotkeys::takeDesktopAnswer(const QVariantMap& results) {
    desktopAnswered_ = answersTheSetAsItIs();
    desktopListed_ = false;
    desktopTriggers_.clear();
    const auto shortcuts = results.find(QStringLiteral("shortcuts"));
    if (shortcuts != results.end()) {
        takeBoundShortcuts(*shortcuts);
    }
    changed();
}

void PortalHotkeys::takeBoundShortcuts(const QVariant& shortcuts) {
    const auto listed = qdbus_cast<QList<PortalShortcut>>(shortcuts);
    desktopListed_ = true;
    desktopTriggers_.clear();
    for (const auto& [id, held] : registrations_) {
        for (const PortalShortcut& shortcut : listed) {
            if (shortcut.id == nameOf(id).id) {
                desktopTriggers_[id] =
                    shortcut.properties.value(QStringLiteral("trigger_description")).toString();
            }
        }
    }
}

void PortalHotkeys::shortcutsChanged(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    if (fellBack_ || session_.isEmpty() || arguments.size() < 2 ||
        qdbus_cast<QDBusObjectPath>(arguments.at(0)).path() != session_) {
        return;
    }
    qCDebug(lcHotkeys, "portal: the desktop changed the shortcuts");
    desktopAnswered_ = answersTheSetAsItIs();
    takeBoundShortcuts(arguments.at(1));
    changed();
}

bool PortalHotkeys::answersTheSetAsItIs() const {
    // The set changed since it was sent: a new bind is on its way, and its answer counts.
    return !bindAgain_ && !bindScheduled_;
}

void PortalHotkeys::changed() {
    if (onNoteChange_) {
        onNoteChange_();
    }
}

void PortalHotkeys::callWithRequest(const QString& interface, const QString& method,
                                    QList<QVariant> arguments, QVariantMap options) {
    const QString token = nextToken("request");
    options.insert(QStringLiteral("handle_token"), token);
    const QString expected =
        QStringLiteral("%1/request/%2/%3").arg(kPortalPath, senderPart(bus_), token);
    listenForResponse(expected);
    QDBusMessage call =
        QDBusMessage::createMethodCall(kPortalService, kPortalPath, interface, method);
    arguments.append(options);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, expected](QDBusPendingCallWatcher* returned) {
                methodReturned(returned, expected);
            });
}

void PortalHotkeys::listenForResponse(const QString& requestPath) {
    stopListening();
    requestPath_ = requestPath;
    bus_.connect(kPortalService, requestPath_, kRequestInterface, QStringLiteral("Response"), this,
                 SLOT(requestAnswered(uint, QVariantMap)));
}

void PortalHotkeys::stopListening() {
    if (requestPath_.isEmpty()) {
        return;
    }
    bus_.disconnect(kPortalService, requestPath_, kRequestInterface, QStringLiteral("Response"),
                    this, SLOT(requestAnswered(uint, QVariantMap)));
    requestPath_.clear();
}

void PortalHotkeys::methodReturned(QDBusPendingCallWatcher* call, const QString& expectedPath) {
    call->deleteLater();
    const QDBusPendingReply<QDBusObjectPath> reply = *call;
    // Only the call whose answer is awaited counts: an earlier one may return after its
    // answer came, or after a press settled it.
    if (fellBack_ || requestPath_ != expectedPath) {
        return;
    }
    if (reply.isError()) {
        // No portal, no GlobalShortcuts in it, or it refused the call.
        qCDebug(lcHotkeys, "portal: the call for %s failed: %s: %s", qUtf8Printable(expectedPath),
                qUtf8Printable(reply.error().name()), qUtf8Printable(reply.error().message()));
        fallBack();
        return;
    }
    // Portals older than the predictable paths answer on the path they return.
    const QString path = reply.value().path();
    if (path != requestPath_) {
        listenForResponse(path);
    }
}

void PortalHotkeys::requestAnswered(uint response, const QVariantMap& results) {
    qCDebug(lcHotkeys, "portal: answer %u at step %d", response, static_cast<int>(step_));
    stopListening();
    if (fellBack_) {
        return;
    }
    if (step_ == Step::Binding && response != 0) {
        // Maybe refused, maybe not: one desktop answers so after binding. Ask what is bound.
        checkBinding();
        return;
    }
    if (step_ == Step::CheckingBinding) {
        if (response != 0 || !listsOurShortcuts(results)) {
            fallBack();  // refused, or cancelled by the user
            return;
        }
        takeDesktopAnswer(results);
        stepDone();
        return;
    }
    if (response != 0) {
        fallBack();
        return;
    }
    if (step_ == Step::CreatingSession) {
        const QVariant handle = results.value(QStringLiteral("session_handle"));
        session_ = handle.canConvert<QDBusObjectPath>() && handle.userType() != QMetaType::QString
                       ? handle.value<QDBusObjectPath>().path()
                       : handle.toString();
        if (session_.isEmpty()) {
            fallBack();
            return;
        }
        bindShortcuts();
        return;
    }
    if (step_ == Step::Binding) {
        takeDesktopAnswer(results);
        stepDone();
    }
}

void PortalHotkeys::stepDone() {
    step_ = Step::Idle;
    if (bindAgain_) {
        bindAgain_ = false;
        bindNow();
    }
}

void PortalHotkeys::shortcutActivated(const QDBusObjectPath& session, const QString& shortcutId,
                                      qulonglong /*timestamp*/, const QVariantMap& /*options*/) {
    if (fellBack_ || session_.isEmpty() || session.path() != session_) {
        return;
    }
    for (const auto& [id, held] : registrations_) {
        if (nameOf(id).id == shortcutId) {
            if (step_ == Step::CheckingBinding) {
                // A press of a shortcut is the surest sign that it is bound; which keys the
                // others have, the desktop has not said.
                stopListening();
                takeDesktopAnswer({});
                stepDone();
            }
            onHotkey_(id);
            return;
        }
    }
}

bool PortalHotkeys::closeSession(bool awaitClosed) {
    if (session_.isEmpty()) {
        return false;
    }
    QDBusMessage close = QDBusMessage::createMethodCall(kPortalService, session_, kSessionInterface,
                                                        QStringLiteral("Close"));
    session_.clear();
    if (!awaitClosed) {
        bus_.send(close);
        return true;
    }
    step_ = Step::ClosingSession;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(close), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                if (fellBack_ || step_ != Step::ClosingSession) {
                    return;
                }
                // Whatever the answer: a session that could not be closed is gone all the same.
                step_ = Step::Idle;
                bindAgain_ = false;
                bindNow();
            });
    return true;
}

void PortalHotkeys::fallBack() {
    if (fellBack_) {
        return;
    }
    fellBack_ = true;
    stopListening();
    closeSession();
    step_ = Step::Idle;
    // What the grabs answer is what the form shows from now on.
    for (const auto& [id, held] : registrations_) {
        fallbackResults_[id] = fallback_->registerHotKey(id, held.modifiers, held.virtualKey);
    }
    registrations_.clear();
    if (onFallback_) {
        onFallback_();
    }
    changed();
}

QString PortalHotkeys::nextToken(const char* kind) {
    return QStringLiteral("sorvane_%1_%2").arg(QLatin1String(kind)).arg(++tokenCount_);
}

}  // namespace sorvane
