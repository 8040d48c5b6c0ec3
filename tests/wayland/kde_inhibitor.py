#!/usr/bin/python3
"""Holds an inhibition on the session bus until SIGTERM, then releases it and says
"released". "video": org.freedesktop.ScreenSaver's Inhibit("chromium", "video"), as
Chromium holds while a video plays. "download": org.freedesktop.PowerManagement.Inhibit's
Inhibit("transmission", "download"), which keeps the machine awake but not the screen.
Prints "held COOKIE" once it holds."""
import signal
import sys

import dbus
from gi.repository import GLib

KINDS = {
    "video": ("org.freedesktop.ScreenSaver", "/ScreenSaver", "org.freedesktop.ScreenSaver",
              "UnInhibit", ("chromium", "video")),
    "download": ("org.freedesktop.PowerManagement", "/org/freedesktop/PowerManagement/Inhibit",
                 "org.freedesktop.PowerManagement.Inhibit", "UnInhibit",
                 ("transmission", "download")),
}
name, path, interface, release_method, arguments = KINDS[sys.argv[1]]
bus = dbus.SessionBus()
service = dbus.Interface(bus.get_object(name, path), interface)
cookie = service.Inhibit(*arguments)
print("held", cookie, flush=True)
loop = GLib.MainLoop()


def release():
    getattr(service, release_method)(cookie)
    print("released", flush=True)
    loop.quit()
    return GLib.SOURCE_REMOVE


GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, release)
loop.run()
