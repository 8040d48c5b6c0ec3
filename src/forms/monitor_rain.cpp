/*
 * Starts a monitor's rain on random numbers of its own, keyed by the monitor's number.
 */
#include "forms/monitor_rain.h"

namespace vortex {

MonitorRain::MonitorRain(Process& process, Window& window, int monitor)
    : window_(window), rain_(process, window.Surface()) {
  rain_.UseOwnRandomNumbers(random_, monitor);
  rain_.Start();
}

}  // namespace vortex
