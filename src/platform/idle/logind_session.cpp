#include "platform/idle/logind_session.h"

#include <systemd/sd-bus.h>

#include <cstdint>

#include "platform/idle/ending_signals.h"

namespace vortex {

// As long as the session bus's queries: a stuck logind must not hold the watcher up.
constexpr std::uint64_t kQueryTimeoutUs = 2'000'000;

bool LogindSessionLocked() {
  const EndingSignalsLetThrough signals;
  sd_bus* bus = nullptr;
  if (sd_bus_open_system(&bus) < 0) return false;
  sd_bus_set_method_call_timeout(bus, kQueryTimeoutUs);
  int locked = 0;
  // "auto" is the caller's own session, as logind finds it from the caller's process.
  if (sd_bus_get_property_trivial(bus, "org.freedesktop.login1",
                                  "/org/freedesktop/login1/session/auto",
                                  "org.freedesktop.login1.Session", "LockedHint", nullptr, 'b',
                                  &locked) < 0)
    locked = 0;
  sd_bus_flush_close_unref(bus);
  return locked != 0;
}

}  // namespace vortex
