// SPDX-License-Identifier: MIT
// Reference for click to wire: a bare Xlib client docked in the tray (XEmbed) that writes the
// 5-byte "switch all" report to the node given as its argument on each primary-button press.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

// Opens the node, creates a small window, asks the tray to dock it and then turns primary-button
// presses into report writes. The window's properties are set before the dock request, so the tray
// finds them when it takes the window. A wrong argument count exits with 2, a failed open or write
// with 1; otherwise the event loop runs without end.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s NODE\n", argv[0]);
        return 2;
    }
    const int node = ::open(argv[1], O_WRONLY | O_NOCTTY | O_CLOEXEC);
    Display* display = XOpenDisplay(nullptr);
    if (node < 0 || display == nullptr) {
        std::perror("minimal_xlib_tray");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    const Window icon = XCreateSimpleWindow(display, root, 0, 0, 22, 22, 0, 0, 0x3366CC);
    XSelectInput(display, icon, ButtonPressMask);

    // Xlib takes format 32 data as an array of long, even where long is 64 bits wide, so an int
    // here would be read past its end.
    const long pid = ::getpid();
    XChangeProperty(display, icon, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    const Atom embedInfo = XInternAtom(display, "_XEMBED_INFO", False);
    const long info[2] = {0, 1};  // XEmbed version 0, mapped
    XChangeProperty(display, icon, embedInfo, embedInfo, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(info), 2);

    XClientMessageEvent dock{};
    dock.type = ClientMessage;
    // The tray is whichever client owns this selection for screen 0; the request is addressed to
    // its window.
    dock.window = XGetSelectionOwner(display, XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False));
    dock.message_type = XInternAtom(display, "_NET_SYSTEM_TRAY_OPCODE", False);
    dock.format = 32;
    dock.data.l[0] = CurrentTime;
    dock.data.l[1] = 0;  // SYSTEM_TRAY_REQUEST_DOCK
    dock.data.l[2] = static_cast<long>(icon);
    // With an empty event mask the server delivers the event to the client that created the
    // destination window.
    XSendEvent(display, dock.window, False, NoEventMask, reinterpret_cast<XEvent*>(&dock));
    XFlush(display);

    static const unsigned char report[5] = {0x03, 0x5C, 0x04, 0x00, 0x00};
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        // ButtonPressMask also reports the other buttons and the wheel, which are ignored here.
        if (event.type == ButtonPress && event.xbutton.button == Button1) {
            if (::write(node, report, sizeof report) != sizeof report) {
                return 1;
            }
        }
    }
}
