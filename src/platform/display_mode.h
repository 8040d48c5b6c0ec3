// The display mode a run shows: the one that matches ResolutionFactor.
#pragma once

#include <optional>
#include <utility>

namespace vortex {

// 640 x 480 for factor 1, 800 x 600 for 1.24, 1024 x 768 for 1.6; nothing for any
// other factor (the run then uses the physical screen as it is).
std::optional<std::pair<int, int>> DisplayModeFor(double factor);

}  // namespace vortex
