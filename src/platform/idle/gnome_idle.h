// GNOME's idleness, from mutter on the session bus: org.gnome.Mutter.IdleMonitor's
// watches for idleness and for the next input, gnome-session's idle inhibitors and
// gnome-shell's screen shield. Signals count only from their senders; every call has
// a deadline. mutter leaving the bus (a restart) is waited out, its watches made anew
// when it comes back; the bus closing, or mutter staying away, ends the session.
#pragma once

#include <memory>
#include <optional>

#include "platform/idle/idle_source.h"

namespace vortex {

// The session bus's IdleMonitor; nullptr when there is no session bus or nothing on it
// owns org.gnome.Mutter.IdleMonitor.
std::unique_ptr<IdleSource> ConnectGnomeIdle();

// After how long without input GNOME blanks the screen itself (and may lock it), from
// org.gnome.desktop.session idle-delay; nothing when GNOME never blanks or its settings
// are not installed.
std::optional<double> GnomeBlankDelaySeconds();

}  // namespace vortex
