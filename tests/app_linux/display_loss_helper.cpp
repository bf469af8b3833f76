// SPDX-License-Identifier: MIT
// A small Qt program for the display-loss test: it runs on the X display it is given until
// that display goes away.
//   display_loss_helper            with the program's watch (CloseRequests)
//   display_loss_helper --xsync    the same, and the session-end callback calls XSync on the
//                                  lost display, as a clean-up that ungrabs keys through Xlib might
//   display_loss_helper --qt-alone no watch: what Qt does by itself
// It prints "ready" once its event loop runs, "session end" from the callback, and "static
// destructors ran" if the end runs them.
#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>

#include "app/linux/close_requests.h"

// Last: Xlib's macros (Bool, Status) break Qt's headers.
#include <X11/Xlib.h>

namespace {

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Says so if static destructors run at the end. The program must end without running them,
// since its other threads may still be running then.
struct StaticDestructorWitness {
    ~StaticDestructorWitness() { say("static destructors ran"); }
} g_witness;

}  // namespace

int main(int argc, char** argv) {
    sorvane::CloseRequests::blockSignalsEarly();
    const bool qtAlone = argc > 1 && std::strcmp(argv[1], "--qt-alone") == 0;
    const bool xsync = argc > 1 && std::strcmp(argv[1], "--xsync") == 0;

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    auto* const x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) {
        say("not on X11");
        return 3;
    }
    Display* const display = x11->display();

    std::unique_ptr<sorvane::CloseRequests> requests;
    if (!qtAlone) {
        requests = std::make_unique<sorvane::CloseRequests>([] { say("close request"); },
                                                            [display, xsync] {
                                                                say("session end");
                                                                if (xsync) {
                                                                    XSync(display, False);
                                                                }
                                                            });
        if (!requests->watchingDisplay()) {
            say("not watching the display");
            return 4;
        }
    }
    QTimer::singleShot(0, [] { say("ready"); });
    app.exec();
    say("the event loop ended");
    return 5;
}
