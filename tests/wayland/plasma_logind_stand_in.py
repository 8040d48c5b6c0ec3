#!/usr/bin/python3
"""Stands in for logind on a test system bus (DBUS_SYSTEM_BUS_ADDRESS) as much as a
Plasma session asks of it: the Manager finding the caller's session and seat and
listing no inhibitors, seat0 whose active session that is, and the session with its
LockedHint, SetLockedHint and the Lock and Unlock signals that LockSession sends. Every
caller's session is /org/freedesktop/login1/session/auto. Prints "ready" once the
name is owned."""
import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

MANAGER = "org.freedesktop.login1.Manager"
SESSION = "org.freedesktop.login1.Session"
SEAT = "org.freedesktop.login1.Seat"
SESSION_PATH = "/org/freedesktop/login1/session/auto"
SEAT_PATH = "/org/freedesktop/login1/seat/seat0"


class Properties(dbus.service.Object):
    interface = ""

    def properties(self):
        return {}

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.properties() if interface == self.interface else {}

    @dbus.service.signal(dbus.PROPERTIES_IFACE, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass


class Session(Properties):
    interface = SESSION

    def __init__(self, bus):
        super().__init__(bus, SESSION_PATH)
        self.locked = False

    def properties(self):
        return {
            "Id": "auto",
            "Active": dbus.Boolean(True),
            "LockedHint": dbus.Boolean(self.locked),
            "IdleHint": dbus.Boolean(False),
            "State": "active",
            "Type": "wayland",
            "Class": "user",
            "Seat": dbus.Struct(("seat0", dbus.ObjectPath(SEAT_PATH)), signature="so"),
        }

    @dbus.service.method(SESSION, in_signature="b", out_signature="")
    def SetLockedHint(self, locked):
        self.locked = bool(locked)
        print("LockedHint", self.locked, flush=True)
        self.PropertiesChanged(SESSION, {"LockedHint": dbus.Boolean(self.locked)}, [])

    @dbus.service.method(SESSION, in_signature="b", out_signature="")
    def SetIdleHint(self, idle):
        pass

    @dbus.service.method(SESSION, in_signature="", out_signature="")
    def Activate(self):
        pass

    @dbus.service.signal(SESSION, signature="")
    def Lock(self):
        pass

    @dbus.service.signal(SESSION, signature="")
    def Unlock(self):
        pass


class Seat(Properties):
    interface = SEAT

    def __init__(self, bus):
        super().__init__(bus, SEAT_PATH)

    def properties(self):
        return {
            "Id": "seat0",
            "ActiveSession": dbus.Struct(("auto", dbus.ObjectPath(SESSION_PATH)), signature="so"),
            "CanGraphical": dbus.Boolean(True),
            "Sessions": dbus.Array([dbus.Struct(("auto", dbus.ObjectPath(SESSION_PATH)))],
                                   signature="(so)"),
        }


class Manager(Properties):
    interface = MANAGER

    def __init__(self, bus, session):
        super().__init__(bus, "/org/freedesktop/login1")
        self.session = session

    @dbus.service.method(MANAGER, in_signature="s", out_signature="o")
    def GetSession(self, name):
        return dbus.ObjectPath(SESSION_PATH)

    @dbus.service.method(MANAGER, in_signature="u", out_signature="o")
    def GetSessionByPID(self, pid):
        return dbus.ObjectPath(SESSION_PATH)

    @dbus.service.method(MANAGER, in_signature="s", out_signature="o")
    def GetSeat(self, name):
        return dbus.ObjectPath(SEAT_PATH)

    @dbus.service.method(MANAGER, in_signature="", out_signature="a(ssssuu)")
    def ListInhibitors(self):
        return dbus.Array([], signature="(ssssuu)")

    @dbus.service.method(MANAGER, in_signature="s", out_signature="")
    def LockSession(self, name):
        self.session.Lock()

    @dbus.service.method(MANAGER, in_signature="s", out_signature="")
    def UnlockSession(self, name):
        self.session.Unlock()

    @dbus.service.signal(MANAGER, signature="b")
    def PrepareForSleep(self, start):
        pass


DBusGMainLoop(set_as_default=True)
bus = dbus.SystemBus()
session = Session(bus)
seat = Seat(bus)
manager = Manager(bus, session)
name = dbus.service.BusName("org.freedesktop.login1", bus)
print("ready", flush=True)
GLib.MainLoop().run()
