#include "forms/hosted_rain.h"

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

}  // namespace

HostedRain::HostedRain(Process& process, unsigned long windowId, const SettingsFields& settings)
    : process_(process),
      settings_(settings),
      window_(Adopt(process.platform, windowId, settings)),
      rain_(process, window_->Surface()) {}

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
