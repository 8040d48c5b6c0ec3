// gnome-shell's Activities overview, which GNOME opens at login: a window that maps
// while it is open shows only as a thumbnail under the shell's top bar, and its keys go
// to the overview's search.
#pragma once

#include <systemd/sd-bus.h>

namespace vortex {

// Closes the overview when it is open; nothing where gnome-shell is absent or does not
// answer in time.
void LeaveGnomeOverview(sd_bus* bus);

}  // namespace vortex
