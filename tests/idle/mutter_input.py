#!/usr/bin/python3
"""Input for a headless mutter, through its remote-desktop session (which lives only
as long as the connection that made it): each line read, "key" or "move", presses
and releases a key (A) or moves the pointer a few pixels. Prints "ready" when the
session has started, and "done" after each input."""
import sys

import dbus

KEY_A = 30

bus = dbus.SessionBus()
desktop = bus.get_object("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop")
path = desktop.CreateSession(dbus_interface="org.gnome.Mutter.RemoteDesktop")
session = dbus.Interface(bus.get_object("org.gnome.Mutter.RemoteDesktop", path),
                         "org.gnome.Mutter.RemoteDesktop.Session")
session.Start()
# Mutter adds the session's virtual keyboard and pointer to the seat at their first
# input, and a client learns of them only then: the first of each would be lost.
session.NotifyKeyboardKeycode(KEY_A, True)
session.NotifyKeyboardKeycode(KEY_A, False)
session.NotifyPointerMotionRelative(1.0, 1.0)
print("ready", flush=True)
for line in sys.stdin:
    if line.strip() == "key":
        session.NotifyKeyboardKeycode(KEY_A, True)
        session.NotifyKeyboardKeycode(KEY_A, False)
    elif line.strip() == "move":
        session.NotifyPointerMotionRelative(7.0, 5.0)
    print("done", flush=True)
session.Stop()
