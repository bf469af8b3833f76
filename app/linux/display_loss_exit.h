// SPDX-License-Identifier: MIT
// Ends the program quietly with exit code 0 when its X display goes away: the end of the
// desktop session, not an error.
#pragma once

#include <functional>

namespace sorvane {

// What Qt 6.4's xcb platform does on its own, measured here with Xvfb killed under a running
// QApplication: its event reader finds the connection broken, the next pass of the event loop
// prints "The X11 connection broke (error 1). Did the X11 server die?" with qWarning and calls
// exit(1), with the glib and the plain Unix event dispatcher alike. When an Xlib call finds it
// first (an XSync after injected key releases, say), Qt's Xlib I/O error handler prints "The
// X11 connection broke: I/O error (code 1)", then Xlib prints "XIO: fatal IO error ..." and
// calls exit(1). Qt offers no signal for it, and the event loop cannot be left normally: Qt
// calls exit(1) as soon as control returns to it.
//
// So this takes both paths over, and on either runs onLost and then ends the process with
// status 0 in place of exit(1), without the misleading error text. It ends with _Exit after
// flushing the output, since static destructors run by exit() would race the threads that
// still run.
// - Qt's path: a message handler. A warning on the UI thread while xcb_connection_has_error()
//   reports Qt's connection broken means Qt is about to exit(1). Every other message goes on
//   to the handler installed before.
// - Xlib's path: an Xlib I/O error handler in place of Qt's. It also catches an Xlib call that
//   onLost itself makes on the lost display: Qt does not pass messages logged from inside a
//   message handler to that handler again, so the message handler alone would miss it. For
//   the same reason, anything onLost logs through Qt goes straight to Qt's default output.
class DisplayLossExit {
public:
    // On the UI thread once the QApplication exists; destroy it before the QApplication (it
    // keeps Qt's xcb connection). Does nothing on other platforms (offscreen, Wayland) or
    // while another DisplayLossExit is active. Message and Xlib I/O error handlers installed
    // later must be removed before this one goes.
    explicit DisplayLossExit(std::function<void()> onLost);
    ~DisplayLossExit();
    DisplayLossExit(const DisplayLossExit&) = delete;
    DisplayLossExit& operator=(const DisplayLossExit&) = delete;

    bool active() const { return active_; }

private:
    std::function<void()> onLost_;
    bool active_ = false;
};

}  // namespace sorvane
