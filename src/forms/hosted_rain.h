// Hosted mode: the rain in a window that a screen-saver daemon (xscreensaver,
// xsecurelock) owns and hands over. The window is only drawn into: no loader, no
// cursor change, no second-copy check and no input, since the daemon decides when
// the run ends (it kills the process). The settings are given (the settings file's
// values under the command line's, startup/hosted_settings.h); the file is never
// written.
#pragma once

#include <memory>
#include <optional>

#include "platform/process.h"
#include "core/random_numbers.h"
#include "platform/platform.h"
#include "rain/rain_engine.h"
#include "settings/settings_file.h"

namespace vortex {

class HostedRain {
 public:
  // Adopts window `windowId` (0: the desktop's root) with the canvas of the display
  // mode of the settings' ResolutionFactor. Throws VortexError when this platform
  // cannot draw into another program's window.
  HostedRain(Process& process, unsigned long windowId, const SettingsFields& settings);

  // Starts the rain with the settings and steps it without end (or `steps` of them,
  // for tests).
  void Run(std::optional<long> steps = std::nullopt);

  Window& View() { return *window_; }
  RainEngine& Rain() { return rain_; }

 private:
  Process& process_;
  SettingsFields settings_;
  std::unique_ptr<Window> window_;
  RandomNumbers random_;  // the rain's own: see HostedRain's constructor
  RainEngine rain_;
};

}  // namespace vortex
