// Idleness from the X server's IDLETIME counter (the SYNC extension): one alarm for
// the idle time, another for the first input after it, so the server wakes the
// watcher twice per idle period and never in between.
#pragma once

#include <memory>

#include "platform/idle/idle_source.h"

namespace vortex {

// Null when there is no X display, or it lacks SYNC or its IDLETIME counter.
std::unique_ptr<IdleSource> ConnectX11Idle();

}  // namespace vortex
