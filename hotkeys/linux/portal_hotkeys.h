// SPDX-License-Identifier: MIT
// The hotkeys of a Wayland session, asked of the desktop through the XDG desktop portal's
// GlobalShortcuts interface: Wayland lets no program grab keys for the whole desktop, so the
// desktop binds them and tells us when one is pressed.
//
// The form registers and unregisters one id at a time and expects an answer at once; the
// portal works in whole sets and answers later. So registrations are kept here, checked the
// way the X11 layer checks them (a combination held under another id, or a key that cannot be
// named, is refused), and every change of the set is sent as one BindShortcuts, in a session
// of its own: some desktops bind only once per session.
//
// The session always has the same token (the old session is closed before the new one takes
// its name), and the program names itself with the same app id
// at every start: a desktop files the shortcuts under one of the two, and a new name each start
// would lose what the user set there.
//
// A failure answer to BindShortcuts is not taken at its word: one desktop answers so even when
// the binding worked. ListShortcuts then says whether the shortcuts are bound, and a press
// reported meanwhile is proof enough. Where the portal or its GlobalShortcuts interface is
// missing, or the desktop refuses, the registrations go to the fallback (the X11 grabs through
// XWayland) from then on.
//
// What the portal cannot tell: whether the desktop will ever report a bound shortcut. One
// desktop, when the keys are already taken, says the shortcut is bound to them and never
// reports a press; and desktops keep the keys they hold for a shortcut they know, whatever
// trigger is asked for. note() tells the user both, for the tray's tooltip.
#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "hotkeys/hotkey_services.h"

class QDBusPendingCallWatcher;

namespace sorvane {

// The name of Sorvane's desktop entry, which the desktop knows it by.
inline constexpr const char* kAppId = "org.sorvane.Sorvane";

class PortalHotkeys final : public QObject, public IHotkeys {
    Q_OBJECT

public:
    // onHotkey runs on the UI thread with the registration's id when the desktop reports a
    // press. onFallback runs once, when the registrations move to the fallback. appId names
    // the program's desktop entry (its file name without .desktop), so that the desktop can
    // show whose shortcuts these are.
    PortalHotkeys(QDBusConnection bus, std::unique_ptr<IHotkeys> fallback,
                  std::function<void(int id)> onHotkey, std::function<void()> onFallback,
                  const QString& appId = QString::fromLatin1(kAppId));
    ~PortalHotkeys() override;

    bool registerHotKey(int id, unsigned modifiers, unsigned virtualKey) override;
    void unregisterHotKey(int id) override;
    std::string note() const override;
    void onNoteChange(std::function<void()> changed) override;

    // True once the registrations have moved to the fallback.
    bool usingFallback() const { return fellBack_; }

private slots:
    void requestAnswered(uint response, const QVariantMap& results);
    void shortcutActivated(const QDBusObjectPath& session, const QString& shortcutId,
                           qulonglong timestamp, const QVariantMap& options);

private:
    struct Registration {
        unsigned modifiers;
        unsigned virtualKey;
    };
    enum class Step { Idle, ClosingSession, CreatingSession, Binding, CheckingBinding };

    void scheduleBind();
    void bindNow();
    void createSession();
    void bindShortcuts();
    void checkBinding();
    bool listsOurShortcuts(const QVariantMap& results) const;
    // Keeps, for the tooltip, the keys the desktop bound where they differ from those asked.
    void noteDesktopKeys(const QVariantMap& results);
    // Calls a portal method that answers through a Request object: listens on the path the
    // request will have before calling, so that an early answer is not missed.
    void callWithRequest(const QString& interface, const QString& method, QList<QVariant> arguments,
                         QVariantMap options);
    void listenForResponse(const QString& requestPath);
    void stopListening();
    void methodReturned(QDBusPendingCallWatcher* call, const QString& expectedPath);
    // Closes the open session, if any; returns whether a Close was sent.
    bool closeSession(bool awaitClosed = false);
    void stepDone();
    void fallBack();
    QString nextToken(const char* kind);

    QDBusConnection bus_;
    std::unique_ptr<IHotkeys> fallback_;
    std::function<void(int)> onHotkey_;
    std::function<void()> onFallback_;
    std::function<void()> onNoteChange_;
    std::string desktopKeys_;  // e.g. "KVM Switch on Ctrl+Alt+1", where the desktop differs
    std::map<int, Registration> registrations_;
    Step step_ = Step::Idle;
    bool bindScheduled_ = false;
    bool bindAgain_ = false;  // the set changed while a bind was under way
    bool fellBack_ = false;
    QString session_;      // the session whose shortcuts are bound, or being bound
    QString requestPath_;  // the request whose Response is awaited
    unsigned tokenCount_ = 0;
};

}  // namespace sorvane
