#!/usr/bin/python3
"""Stands in on a test bus for what a GNOME session adds to mutter: gnome-session's
inhibitors (Inhibit, Uninhibit, IsInhibited, InhibitorRemoved, and the InhibitedActions
property that mutter's idle monitor follows) and gnome-shell's
screen shield (GetActive, SetActive, ActiveChanged). Unlike gnome-session it keeps an
inhibitor after its caller leaves the bus, so that a one-shot `gdbus call` can hold
one. Prints "ready" once both names are owned."""
import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

SESSION = "org.gnome.SessionManager"


class SessionManager(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/gnome/SessionManager")
        self.inhibitors = {}
        self.next_cookie = 1

    @dbus.service.method("org.gnome.SessionManager", in_signature="susu", out_signature="u")
    def Inhibit(self, app_id, toplevel_xid, reason, flags):
        cookie = self.next_cookie
        self.next_cookie += 1
        self.inhibitors[cookie] = flags
        self.actions_changed()
        return cookie

    @dbus.service.method("org.gnome.SessionManager", in_signature="u", out_signature="")
    def Uninhibit(self, cookie):
        if self.inhibitors.pop(cookie, None) is not None:
            self.actions_changed()
            self.InhibitorRemoved("/org/gnome/SessionManager/Inhibitor%d" % cookie)

    @dbus.service.method("org.gnome.SessionManager", in_signature="u", out_signature="b")
    def IsInhibited(self, flags):
        return any(held & flags for held in self.inhibitors.values())

    @dbus.service.signal("org.gnome.SessionManager", signature="o")
    def InhibitorRemoved(self, path):
        pass

    def actions(self):
        held = 0
        for flags in self.inhibitors.values():
            held |= flags
        return {"InhibitedActions": dbus.UInt32(held)}

    def actions_changed(self):
        self.PropertiesChanged(SESSION, self.actions(), [])

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.actions()[name]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.actions() if interface == SESSION else {}

    @dbus.service.signal(dbus.PROPERTIES_IFACE, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass


class ScreenShield(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/gnome/ScreenSaver")
        self.active = False

    @dbus.service.method("org.gnome.ScreenSaver", in_signature="", out_signature="b")
    def GetActive(self):
        return self.active

    @dbus.service.method("org.gnome.ScreenSaver", in_signature="b", out_signature="")
    def SetActive(self, active):
        if bool(active) != self.active:
            self.active = bool(active)
            self.ActiveChanged(self.active)

    @dbus.service.signal("org.gnome.ScreenSaver", signature="b")
    def ActiveChanged(self, active):
        pass


DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
objects = [SessionManager(bus), ScreenShield(bus)]
names = [dbus.service.BusName(name, bus)
         for name in ("org.gnome.SessionManager", "org.gnome.ScreenSaver")]
print("ready", flush=True)
GLib.MainLoop().run()
