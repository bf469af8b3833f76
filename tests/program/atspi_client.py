#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# Reads Sorvane's window over the AT-SPI bus as a screen reader does.
#
#   atspi_client.py app                exit status 0 once Sorvane is on the bus
#   atspi_client.py tree               the showing controls of the window, one a line:
#                                      role<TAB>name<TAB>description<TAB>states; then every
#                                      control that is there but not showing, as "hidden ..."
#   atspi_client.py listen SECONDS     every event from Sorvane for that long, one a line
#   atspi_client.py value NAME         the value of the digit box described as NAME
import sys

import pyatspi
from gi.repository import GLib


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "sorvane":
            return app
    return None


def main_window():
    app = application()
    for i in range(app.childCount if app else 0):
        window = app.getChildAtIndex(i)
        if window is not None and window.name == "Sorvane":
            return window
    return None


def states(accessible):
    names = []
    for state in (pyatspi.STATE_SHOWING, pyatspi.STATE_FOCUSABLE, pyatspi.STATE_FOCUSED):
        if accessible.getState().contains(state):
            names.append(pyatspi.stateToString(state))
    return ",".join(names)


def walk(accessible, depth, out):
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is None:
            continue
        out.append((depth, child))
        # A digit box's own list is its items, not controls of the window.
        if child.getRole() != pyatspi.ROLE_COMBO_BOX:
            walk(child, depth + 1, out)


def tree():
    window = main_window()
    if window is None:
        print("no window")
        return 1
    print("\t".join([window.getRoleName(), window.name, window.description, states(window)]))
    found = []
    walk(window, 1, found)
    for _, child in found:
        line = "\t".join([child.getRoleName(), child.name, child.description, states(child)])
        showing = child.getState().contains(pyatspi.STATE_SHOWING)
        print(line if showing else "hidden " + line)
    return 0


def listen(seconds):
    loop = GLib.MainLoop()

    def heard(event):
        app = event.host_application
        if app is not None and app.name == "sorvane":
            print(event.type, event.source.getRoleName(), event.source.name, flush=True)

    pyatspi.Registry.registerEventListener(heard, "object", "window")
    GLib.timeout_add(int(seconds * 1000), loop.quit)
    print("listening", flush=True)
    loop.run()
    return 0


def value(description):
    found = []
    walk(main_window(), 1, found)
    for _, child in found:
        if child.description == description:
            try:
                print(child.queryValue().currentValue)
            except NotImplementedError:
                print("no value: " + child.name)
            return 0
    return 1


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "app":
        sys.exit(0 if application() is not None else 1)
    if command == "tree":
        sys.exit(tree())
    if command == "listen":
        sys.exit(listen(float(sys.argv[2])))
    if command == "value":
        sys.exit(value(sys.argv[2]))
    sys.exit(2)
