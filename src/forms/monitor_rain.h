// The rain of a monitor other than the primary: the same engine and settings as the
// saver window's, fitted to that monitor, with random numbers of its own. The
// platform steps it; it has no loop and takes no input of its own (input anywhere
// reaches the saver window).
#pragma once

#include "platform/process.h"
#include "core/random_numbers.h"
#include "platform/platform.h"
#include "rain/rain_engine.h"

namespace vortex {

class MonitorRain : public MonitorContent {
 public:
  // Starts the rain: reads the settings and places the streams; draws nothing yet.
  MonitorRain(Process& process, Window& window, int monitor);
  void Step() override { rain_.GuardedStep(); }
  RainEngine& Rain() { return rain_; }
  Window& View() { return window_; }

 private:
  Window& window_;
  RandomNumbers random_;
  RainEngine rain_;
};

}  // namespace vortex
