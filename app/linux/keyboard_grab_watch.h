// SPDX-License-Identifier: MIT
// Whether another X11 client holds the keyboard (a screen locker such as i3lock, or a menu
// that is open): while one does, the X server delivers no key to anyone else, so Sorvane's
// hotkeys are deaf and the keys service must switch for them. Many X11 lockers do not tell
// logind that the session is locked (LockedHint), so this is how Sorvane finds out.
//
// Nothing is polled. An X11 locker maps a window of its own (override-redirect, as large as
// the screen) and grabs the keyboard; mapping and unmapping such windows are the only events
// watched, on a connection of this class's own. After each, the keyboard is probed a few times over
// the next second (a locker may grab only after it maps its window): a grab that is refused as
// "already grabbed" means another client has it. A probe that succeeds is let go at once.
#pragma once

#include <QSocketNotifier>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

struct xcb_connection_t;

namespace sorvane {

class KeyboardGrabWatch {
public:
    // `changed` runs on the UI thread whenever grabbed() changes. Without the display (not
    // X11), nothing is watched and grabbed() stays false. The keyboard is probed only while
    // `wanted` says so (the keys service is there to be told): without the service nobody
    // needs the answer, and the probe's brief grab is not worth its one lost key.
    KeyboardGrabWatch(const std::string& display, std::function<void()> changed,
                      std::function<bool()> wanted = {});
    ~KeyboardGrabWatch();
    KeyboardGrabWatch(const KeyboardGrabWatch&) = delete;
    KeyboardGrabWatch& operator=(const KeyboardGrabWatch&) = delete;

    bool watching() const { return connection_ != nullptr; }
    bool grabbed() const { return grabbed_; }

private:
    void readEvents();
    void probe(bool tell);
    bool anotherClientHoldsTheKeyboard();
    void probeSoon();
    bool coversScreen(unsigned window);

    xcb_connection_t* connection_ = nullptr;
    unsigned root_ = 0;
    unsigned rootWidth_ = 0;
    unsigned rootHeight_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer again_;
    int probesLeft_ = 0;
    bool grabbed_ = false;
    std::function<void()> changed_;
    std::function<bool()> wanted_;
};

}  // namespace sorvane
