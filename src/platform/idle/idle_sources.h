// The first way of learning of idleness that this session offers, in this order:
// ext-idle-notify-v1, KDE's org_kde_kwin_idle (both on Wayland), GNOME's IdleMonitor
// on the session bus, the X server's IDLETIME counter; the Wayland and X11 ones together
// with KDE's inhibitions where powerdevil runs. A build without libwayland-client has
// no Wayland ones; one without libsystemd has neither GNOME's nor KDE's inhibitions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/idle/idle_source.h"

namespace vortex {

// Null when the session offers none. `note` gets a line worth saying once, when
// there is one: GNOME blanking the screen before `ms` without input.
std::unique_ptr<IdleSource> ConnectIdleSource(std::uint64_t ms, std::string& note);

// The line said when there is no way at all, naming the ways this build lacks.
extern const std::string kNoIdleSource;

// logind's LockedHint for the caller's session; false where this build has no sd-bus
// to ask logind, and the source's own sight of the lock is all there is.
bool SessionLockedHint();

}  // namespace vortex
