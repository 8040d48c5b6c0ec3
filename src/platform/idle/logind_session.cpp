#include "platform/idle/logind_session.h"

#include <systemd/sd-bus.h>

namespace vortex {

bool LogindSessionLocked() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_system(&bus) < 0) return false;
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
