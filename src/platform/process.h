// What lives once per process: the platform it runs on and the glyph painter's
// Settings array. Forms and the engine reach both through this object, so a test
// gets a fresh "process" by making a new one.
#pragma once

#include <array>

#include "core/variant.h"
#include "platform/platform.h"

namespace vortex {

// Entries of the painter's Settings array.
enum SettingsEntry : int {
  kLoadedMarker = 0,  // empty until the painter loaded the file, then 100
  kSpeed = 1,
  kSpare2 = 2,
  kSpare3 = 3,
  kResolutionFactor = 4,
  kFaders = 5,
  kBodyColor = 7,  // colour pair of the current painter call
  kHighlightColor = 8,
};

struct Process {
  explicit Process(Platform& platformIn) : platform(platformIn) {}
  Platform& platform;
  std::array<Variant, 10> Settings{};
};

}  // namespace vortex
