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
// A registration is answered at once as the checks above find it; what the desktop then binds
// comes later, in the answer to BindShortcuts and whenever the user changes the shortcuts
// (ShortcutsChanged). currentResult() and note() follow it: a shortcut the desktop does not
// list is not working, and the keys it chose (its trigger descriptions) are named in the
// tooltip. After the move to the fallback, currentResult() is the fallback's own answer.
//
// What the portal cannot tell: whether the desktop will ever report a bound shortcut. One
// desktop, when the keys are already taken, says the shortcut is bound to them and never
// reports a press; and desktops keep the keys they hold for a shortcut they know, whatever
// trigger is asked for. note() tells the user both, for the tray's tooltip.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <map>
#include <memory>
#include <optional>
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

    HotkeyResult registerHotKey(int id, unsigned modifiers, unsigned virtualKey) override;
    void unregisterHotKey(int id) override;
    std::optional<HotkeyResult> currentResult(int id) const override;
    std::string note() const override;
    void onNoteChange(std::function<void()> changed) override;

    // True once the registrations have moved to the fallback.
    bool usingFallback() const { return fellBack_; }

private slots:
    void requestAnswered(uint response, const QVariantMap& results);
    void shortcutActivated(const QDBusObjectPath& session, const QString& shortcutId,
                           qulonglong timestamp, const QVariantMap& options);
    // ShortcutsChanged(o session_handle, a(sa{sv}) shortcuts): the user changed them.
    void shortcutsChanged(const QDBusMessage& message);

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
    // Keeps what the desktop says it bound, from an answer's "shortcuts" (a desktop that does
    // not list them leaves the answer at "bound, keys unknown"), and tells the form.
    void takeDesktopAnswer(const QVariantMap& results);
    void takeBoundShortcuts(const QVariant& shortcuts);
    // The tooltip's lines on the keys the desktop chose; empty when it has not named them.
    std::string desktopKeysText() const;
    // Whether what the desktop says now is about the registrations as they are.
    bool answersTheSetAsItIs() const;
    void changed();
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
    std::map<int, Registration> registrations_;
    // The desktop's answer to the set as it is now: none yet (a change of the set awaits a new
    // one), and where it named them, the keys of each shortcut it lists, by hotkey id.
    bool desktopAnswered_ = false;
    bool desktopListed_ = false;
    std::map<int, QString> desktopTriggers_;
    std::map<int, HotkeyResult> fallbackResults_;  // once fallen back
    Step step_ = Step::Idle;
    bool bindScheduled_ = false;
    bool bindAgain_ = false;  // the set changed while a bind was under way
    bool fellBack_ = false;
    QString session_;      // the session whose shortcuts are bound, or being bound
    QString requestPath_;  // the request whose Response is awaited
    unsigned tokenCount_ = 0;
};

}  // namespace sorvane
