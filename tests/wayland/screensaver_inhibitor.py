#!/usr/bin/python3
"""Holds an org.freedesktop.ScreenSaver inhibition on the session bus as Chromium does
while a video plays (Inhibit("chromium", "video")), prints "held COOKIE", and on
SIGTERM releases it with UnInhibit, as Chromium does when the video stops."""
import signal

import dbus
from gi.repository import GLib

bus = dbus.SessionBus()
saver = dbus.Interface(bus.get_object("org.freedesktop.ScreenSaver", "/ScreenSaver"),
                       "org.freedesktop.ScreenSaver")
cookie = saver.Inhibit("chromium", "video")
print("held", cookie, flush=True)
loop = GLib.MainLoop()


def release():
    saver.UnInhibit(cookie)
    print("released", flush=True)
    loop.quit()
    return GLib.SOURCE_REMOVE


GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, release)
loop.run()
