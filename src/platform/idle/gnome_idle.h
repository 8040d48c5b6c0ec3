// GNOME's idleness, from mutter on the session bus: org.gnome.Mutter.IdleMonitor's
// watches for idleness and for the next input, gnome-session's idle inhibitors and
// gnome-shell's screen shield.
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
