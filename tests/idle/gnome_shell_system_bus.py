#!/usr/bin/python3
"""Stands in on a test system bus (DBUS_SYSTEM_BUS_ADDRESS) for what a real gnome-shell
asks of the system: logind's Manager, the caller's session (XDG_SESSION_ID "c1", also
at session/auto as the watcher asks), seat0, the user; and GDM's Manager, whose Version
the shell reads before it builds its screen shield. The session has the LockedHint that
the shield sets, and Lock and Unlock, which send the signals `loginctl lock-session`
and `unlock-session` make logind send. Prints "ready" once both names are owned."""
import os

import dbus
import dbus.lowlevel
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

LOGIN = "org.freedesktop.login1"
ROOT = "/org/freedesktop/login1"
SESSION_PATH = ROOT + "/session/c1"
SEAT_PATH = ROOT + "/seat/seat0"
USER_PATH = ROOT + "/user/_%d" % os.getuid()


class Properties(dbus.service.Object):
    """An object whose properties are one interface's dictionary."""
    SUPPORTS_MULTIPLE_OBJECT_PATHS = True
    interface = ""

    def properties(self):
        return {}

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.properties()[name]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.properties() if interface == self.interface else {}

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ssv", out_signature="")
    def Set(self, interface, name, value):
        pass

    @dbus.service.signal(dbus.PROPERTIES_IFACE, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass


class Session(Properties):
    interface = LOGIN + ".Session"

    def __init__(self, bus):
        super().__init__()
        self.bus = bus
        for path in (SESSION_PATH, ROOT + "/session/auto", ROOT + "/session/self"):
            self.add_to_connection(bus, path)
        self.locked = False

    def properties(self):
        return {"Id": "c1", "Name": "vortex", "User": dbus.Struct((dbus.UInt32(os.getuid()),
                                                                 dbus.ObjectPath(USER_PATH))),
                "Seat": dbus.Struct(("seat0", dbus.ObjectPath(SEAT_PATH))),
                "Active": True, "Remote": False, "Class": "user", "Type": "wayland",
                "State": "active", "Display": "", "Desktop": "GNOME", "Service": "",
                "VTNr": dbus.UInt32(0), "IdleHint": False, "LockedHint": self.locked}

    @dbus.service.method(LOGIN + ".Session", in_signature="b", out_signature="")
    def SetLockedHint(self, locked):
        self.locked = bool(locked)
        self.PropertiesChanged(self.interface, {"LockedHint": self.locked}, [])

    @dbus.service.method(LOGIN + ".Session", in_signature="b", out_signature="")
    def SetIdleHint(self, idle):
        pass

    @dbus.service.method(LOGIN + ".Session", in_signature="", out_signature="")
    def Lock(self):
        self.send("Lock")

    @dbus.service.method(LOGIN + ".Session", in_signature="", out_signature="")
    def Unlock(self):
        self.send("Unlock")

    @dbus.service.method(LOGIN + ".Session", in_signature="", out_signature="")
    def Activate(self):
        pass

    # The signals Lock and Unlock share their names with the methods, which dbus-python's
    # decorators cannot declare both: sent by hand.
    def send(self, member):
        self.bus.send_message(dbus.lowlevel.SignalMessage(SESSION_PATH, self.interface, member))


class Seat(Properties):
    interface = LOGIN + ".Seat"

    def __init__(self, bus):
        super().__init__(bus, SEAT_PATH)

    def properties(self):
        return {"Id": "seat0", "CanGraphical": True, "CanTTY": False,
                "ActiveSession": dbus.Struct(("c1", dbus.ObjectPath(SESSION_PATH))),
                "Sessions": dbus.Array([dbus.Struct(("c1", dbus.ObjectPath(SESSION_PATH)))],
                                       signature="(so)")}


class User(Properties):
    interface = LOGIN + ".User"

    def __init__(self, bus):
        super().__init__()
        for path in (USER_PATH, ROOT + "/user/self"):
            self.add_to_connection(bus, path)

    def properties(self):
        session = dbus.Struct(("c1", dbus.ObjectPath(SESSION_PATH)))
        return {"UID": dbus.UInt32(os.getuid()), "Name": "vortex", "State": "active",
                "Display": session, "Sessions": dbus.Array([session], signature="(so)")}


class Manager(Properties):
    interface = LOGIN + ".Manager"

    def __init__(self, bus):
        super().__init__(bus, ROOT)
        self.held = []  # the write ends of inhibitors' pipes

    @dbus.service.method(LOGIN + ".Manager", in_signature="s", out_signature="o")
    def GetSession(self, session):
        return SESSION_PATH

    @dbus.service.method(LOGIN + ".Manager", in_signature="u", out_signature="o")
    def GetSessionByPID(self, pid):
        return SESSION_PATH

    @dbus.service.method(LOGIN + ".Manager", in_signature="s", out_signature="o")
    def GetSeat(self, seat):
        return SEAT_PATH

    @dbus.service.method(LOGIN + ".Manager", in_signature="u", out_signature="o")
    def GetUser(self, uid):
        return USER_PATH

    @dbus.service.method(LOGIN + ".Manager", in_signature="", out_signature="a(susso)")
    def ListSessions(self):
        return [("c1", dbus.UInt32(os.getuid()), "vortex", "seat0", SESSION_PATH)]

    @dbus.service.method(LOGIN + ".Manager", in_signature="", out_signature="a(ssssuu)")
    def ListInhibitors(self):
        return dbus.Array([], signature="(ssssuu)")

    @dbus.service.method(LOGIN + ".Manager", in_signature="ssss", out_signature="h")
    def Inhibit(self, what, who, why, mode):
        read, write = os.pipe()
        self.held.append(write)
        return dbus.types.UnixFd(read)

    @dbus.service.method(LOGIN + ".Manager", in_signature="s", out_signature="")
    def LockSession(self, session):
        SESSION.send("Lock")

    @dbus.service.method(LOGIN + ".Manager", in_signature="s", out_signature="")
    def UnlockSession(self, session):
        SESSION.send("Unlock")

    @dbus.service.signal(LOGIN + ".Manager", signature="b")
    def PrepareForSleep(self, start):
        pass

    # Nothing to suspend, hibernate or reboot to.
    @dbus.service.method(LOGIN + ".Manager", in_signature="", out_signature="s")
    def CanSuspend(self):
        return "na"

    @dbus.service.method(LOGIN + ".Manager", in_signature="", out_signature="s")
    def CanHibernate(self):
        return "na"

    @dbus.service.method(LOGIN + ".Manager", in_signature="", out_signature="s")
    def CanRebootToBootLoaderMenu(self):
        return "na"

    def properties(self):
        return {"IdleHint": False, "BlockInhibited": "", "DelayInhibited": "",
                "PreparingForSleep": False, "PreparingForShutdown": False}


class DisplayManager(Properties):
    interface = "org.gnome.DisplayManager.Manager"

    def __init__(self, bus):
        super().__init__(bus, "/org/gnome/DisplayManager/Manager")

    def properties(self):
        return {"Version": "43.0"}

    @dbus.service.method("org.gnome.DisplayManager.Manager", in_signature="a{sv}",
                         out_signature="")
    def RegisterSession(self, details):
        pass


DBusGMainLoop(set_as_default=True)
bus = dbus.SystemBus()
SESSION = Session(bus)
objects = [SESSION, Seat(bus), User(bus), Manager(bus), DisplayManager(bus)]
names = [dbus.service.BusName(name, bus) for name in (LOGIN, "org.gnome.DisplayManager")]
print("ready", flush=True)
GLib.MainLoop().run()
