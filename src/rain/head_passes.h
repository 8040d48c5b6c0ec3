// How many times a step draws each stream head: once for every whole number from 1
// up to Speed. Counted in whole passes rather than by stepping a double, which stops
// advancing at 2^53 and so never ends; a Speed past what a count holds (1e308,
// infinity) is held to the largest count, NaN and anything below 1 give none.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace vortex {

// The most head passes (Speed) a step may draw where nobody can stop it with a key:
// each pass is six painter calls, so a step stays within six million of them (a few
// seconds). vortex-render refuses a larger Speed, and so does hosted mode, whose
// daemon would wait minutes for a process that only draws.
constexpr std::uint64_t kMostHeadPasses = 1000000;

inline std::uint64_t HeadPasses(double speed) {
  if (!(speed >= 1)) return 0;
  constexpr double kCountLimit = 18446744073709551616.0;  // 2^64
  if (speed >= kCountLimit) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(std::floor(speed));
}

}  // namespace vortex
