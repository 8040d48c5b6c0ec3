#!/usr/bin/python3
"""Stands in for logind on a test system bus (DBUS_SYSTEM_BUS_ADDRESS): the caller's
session at /org/freedesktop/login1/session/auto, with its LockedHint property and the
SetLockedHint call that lock screens make. Prints "ready" once the name is owned."""
import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

SESSION = "org.freedesktop.login1.Session"


class Session(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/login1/session/auto")
        self.locked = False

    @dbus.service.method(SESSION, in_signature="b", out_signature="")
    def SetLockedHint(self, locked):
        self.locked = bool(locked)

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {"LockedHint": dbus.Boolean(self.locked)} if interface == SESSION else {}


DBusGMainLoop(set_as_default=True)
bus = dbus.SystemBus()
session = Session(bus)
name = dbus.service.BusName("org.freedesktop.login1", bus)
print("ready", flush=True)
GLib.MainLoop().run()
