// Idleness from the Wayland compositor: ext-idle-notify-v1 where offered, else KDE's
// org_kde_kwin_idle. The compositor applies idle inhibitors (zwp_idle_inhibitor_v1 of
// a visible surface) to both, so an inhibited session never reports idle.
#pragma once

#include <memory>

#include "platform/idle/idle_source.h"

namespace vortex {

// Null when there is no Wayland display, or it offers neither protocol or no seat.
std::unique_ptr<IdleSource> ConnectWaylandIdle();

}  // namespace vortex
