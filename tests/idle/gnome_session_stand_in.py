#!/usr/bin/python3
"""Stands in on the test bus for what a GNOME session adds to mutter: gnome-session's
IsInhibited and gnome-shell's screen shield (org.gnome.ScreenSaver GetActive). The
session is inhibited for idleness while the file STATE/inhibit-idle exists, and the
shield is up while STATE/locked exists. Prints "ready" once both names are owned."""
import os
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

STATE = sys.argv[1]
INHIBIT_IDLE = 8


class SessionManager(dbus.service.Object):
    @dbus.service.method("org.gnome.SessionManager", in_signature="u", out_signature="b")
    def IsInhibited(self, flags):
        return bool(flags & INHIBIT_IDLE) and os.path.exists(os.path.join(STATE, "inhibit-idle"))


class ScreenShield(dbus.service.Object):
    @dbus.service.method("org.gnome.ScreenSaver", in_signature="", out_signature="b")
    def GetActive(self):
        return os.path.exists(os.path.join(STATE, "locked"))


DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
names = [dbus.service.BusName(name, bus) for name in ("org.gnome.SessionManager", "org.gnome.ScreenSaver")]
objects = [SessionManager(bus, "/org/gnome/SessionManager"), ScreenShield(bus, "/org/gnome/ScreenSaver")]
print("ready", flush=True)
GLib.MainLoop().run()
