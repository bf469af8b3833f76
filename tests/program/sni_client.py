#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Acts on a StatusNotifierItem the way a tray host does, over the session bus (python3-dbus).
Used by wayland_desktop_test.sh inside a desktop's root, where python3-dbus is installed.

  sni_client.py item PID            the bus name of the item the process PID registered
  sni_client.py owner NAME          the unique name behind NAME
  sni_client.py hosts               the unique names of the tray hosts: the owners of
                                    org.kde.StatusNotifierHost-*, or else the watcher's (a
                                    watcher and host in one process owns no host name)
  sni_client.py tooltip NAME        the item's tooltip text
  sni_client.py activate NAME       a click on the icon: Activate(0, 0)
  sni_client.py menu NAME LABEL     a click on the menu item LABEL ("&" ignored)
"""
import sys

import dbus

bus = dbus.SessionBus()
PROPS = 'org.freedesktop.DBus.Properties'
ITEM = 'org.kde.StatusNotifierItem'
WATCHER = 'org.kde.StatusNotifierWatcher'


def item_path(name):
    # A registered item is a bare bus name (path /StatusNotifierItem), name/path, or (GNOME's
    # AppIndicator extension) name@/path.
    if '@/' in name:
        service, path = name.split('@', 1)
        return service, path
    if '/' in name:
        service, path = name.split('/', 1)
        return service, '/' + path
    return name, '/StatusNotifierItem'


def item_object(name):
    return bus.get_object(*item_path(name))


def registered_items():
    watcher = bus.get_object(WATCHER, '/StatusNotifierWatcher')
    return [str(i) for i in watcher.Get(WATCHER, 'RegisteredStatusNotifierItems', dbus_interface=PROPS)]


def pid_of(service):
    return int(bus.get_object('org.freedesktop.DBus', '/org/freedesktop/DBus').GetConnectionUnixProcessID(
        service, dbus_interface='org.freedesktop.DBus'))


def find_labelled(layout, label):
    item_id, properties, children = layout
    if str(properties.get('label', '')).replace('&', '') == label:
        return int(item_id)
    for child in children:
        found = find_labelled(child, label)
        if found is not None:
            return found
    return None


def main(argv):
    command, args = argv[1], argv[2:]
    if command == 'item':
        for name in registered_items():
            try:
                if pid_of(item_path(name)[0]) == int(args[0]):
                    print(name)
                    return 0
            except dbus.DBusException:
                pass
        return 1
    if command == 'owner':
        service = item_path(args[0])[0]
        print(service if service.startswith(':') else bus.get_name_owner(service))
        return 0
    if command == 'hosts':
        hosts = [str(n) for n in bus.list_names() if str(n).startswith('org.kde.StatusNotifierHost-')]
        print(' '.join(str(bus.get_name_owner(h)) for h in hosts) or bus.get_name_owner(WATCHER))
        return 0
    if command == 'tooltip':
        tip = item_object(args[0]).Get(ITEM, 'ToolTip', dbus_interface=PROPS)
        print(str(tip[2]))
        print(str(tip[3]))
        return 0
    if command == 'activate':
        item_object(args[0]).Activate(0, 0, dbus_interface=ITEM)
        return 0
    if command == 'menu':
        service, _ = item_path(args[0])
        menu_path = item_object(args[0]).Get(ITEM, 'Menu', dbus_interface=PROPS)
        menu = bus.get_object(service, menu_path)
        _, layout = menu.GetLayout(0, -1, dbus.Array([], signature='s'), dbus_interface='com.canonical.dbusmenu')
        item_id = find_labelled(layout, args[1])
        if item_id is None:
            print('no menu item', args[1], file=sys.stderr)
            return 1
        menu.Event(item_id, 'clicked', dbus.Int32(0, variant_level=1), dbus.UInt32(0),
                   dbus_interface='com.canonical.dbusmenu')
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv))
