#include "forms/hosted_rain.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/display_mode.h"

namespace vortex {
namespace {

std::unique_ptr<Window> Adopt(Platform& platform, unsigned long windowId,
                              const SettingsFields& settings) {
  // The options admit only factors that have a display mode.
  const auto [width, height] = DisplayModeFor(settings[3].Number()).value();
  auto window = platform.AdoptWindow(windowId, width, height);
  if (!window) {
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", windowId);
    throw VortexError(std::string("cannot adopt window ") + id +
                      ": this platform draws only into windows of its own");
  }
  return window;
}

std::uint64_t Mixed(std::uint64_t value) {  // splitmix64's finalizer
  value += 0x9e3779b97f4a7c15ULL;
  value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
  value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
  return value ^ (value >> 31);
}

// A daemon starts one copy per monitor within milliseconds, and they read the rain's
// clock alike: the seed also takes what tells two copies apart, the process, the
// window and a clock of nanoseconds. A whole number below 2^53, exact as a double.
double SeedOffset(unsigned long windowId) {
#ifdef _WIN32
  const auto process = static_cast<std::uint64_t>(_getpid());
#else
  const auto process = static_cast<std::uint64_t>(getpid());
#endif
  const auto now =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return static_cast<double>(Mixed(Mixed(Mixed(process) ^ windowId) ^ now) >> 11);
}

}  // namespace

HostedRain::HostedRain(Process& process, unsigned long windowId, const SettingsFields& settings)
    : process_(process),
      settings_(settings),
      window_(Adopt(process.platform, windowId, settings)),
      rain_(process, window_->Surface()) {
  rain_.UseOwnRandomNumbers(random_, SeedOffset(windowId));
}

void HostedRain::Run(std::optional<long> steps) {
  // The painter loads its Settings from the file on its first call unless they are
  // marked loaded: give it the options instead.
  auto& painter = process_.Settings;
  painter[kSpeed] = settings_[0];
  painter[kSpare2] = settings_[1];
  painter[kSpare3] = settings_[2];
  painter[kResolutionFactor] = settings_[3];
  painter[kFaders] = settings_[4];
  painter[kLoadedMarker] = Variant(100);

  rain_.Start(settings_);
  for (long done = 0; !steps || done < *steps; ++done) rain_.GuardedStep();
}

}  // namespace vortex
