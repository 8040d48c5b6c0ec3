#!/usr/bin/python3
"""One frame of a monitor of a headless mutter, to a PNG, through mutter's screen cast
(a PipeWire stream, read by GStreamer's pipewiresrc): mutter has no screenshot call of
its own (that is gnome-shell's). Needs pipewire and wireplumber running in the session.
    mutter_shot.py CONNECTOR OUT.png      (virtual monitors are Meta-0, Meta-1, ...)"""
import subprocess
import sys

import dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

connector, out = sys.argv[1], sys.argv[2]
DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
NAME = "org.gnome.Mutter.ScreenCast"
cast = bus.get_object(NAME, "/org/gnome/Mutter/ScreenCast")
session_path = cast.CreateSession({}, dbus_interface=NAME)
session = dbus.Interface(bus.get_object(NAME, session_path), NAME + ".Session")
stream_path = session.RecordMonitor(connector, {"cursor-mode": dbus.UInt32(0)})
loop = GLib.MainLoop()
result = {}


def added(node):
    # Two buffers: the first of a new stream may come before the monitor's picture.
    result["status"] = subprocess.call(
        ["gst-launch-1.0", "-q", "pipewiresrc", "path=%d" % node, "num-buffers=2",
         "!", "videoconvert", "!", "pngenc", "snapshot=false", "!", "multifilesink",
         "location=" + out, "max-files=1"], timeout=20)
    loop.quit()


bus.add_signal_receiver(added, "PipeWireStreamAdded", NAME + ".Stream", NAME, stream_path)
session.Start()
GLib.timeout_add_seconds(30, loop.quit)
loop.run()
session.Stop()
sys.exit(result.get("status", 1))
