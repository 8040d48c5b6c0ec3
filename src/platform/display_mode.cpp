/*
 * Maps a ResolutionFactor to its display mode by exact comparison with three fixed factors.
 */
#include "platform/display_mode.h"

namespace vortex {

std::optional<std::pair<int, int>> DisplayModeFor(double factor) {
  if (factor == 1) return std::pair{640, 480};
  if (factor == 1.24) return std::pair{800, 600};
  if (factor == 1.6) return std::pair{1024, 768};
  // Any other value, even one merely close to a listed factor, gets no mode.
  return std::nullopt;
}

}  // namespace vortex
