// The idle watcher's loop: waits on an IdleSource and starts a run when the session
// goes idle. It costs nothing while waiting: it sleeps in poll() until the source's
// connection or a signal wakes it.
//
// - A run starts once per idle period: after the idle time, unless the source sees
//   an inhibitor or the lock, or logind says the session is locked (LockedHint); a
//   run that ends while the session stays idle is not started again before the next
//   input.
// - Just before a run starts, the source puts away what the desktop shows above its
//   windows (GNOME's overview), which would hide the run and take its keys.
// - A run the lock covers is ended: at once where the source sees the lock (GNOME's
//   shield), else within 5 s of logind's LockedHint, which the watcher asks for
//   every 5 s while a run goes (and never while it waits).
// - SIGTERM, SIGHUP and SIGINT end the watcher, and the session gone (its display or
//   bus) too; the run goes first, and the run also dies with the watcher however the
//   watcher ends (the kernel sends it SIGTERM).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/idle/idle_source.h"

namespace vortex {

// `saver` is the run's program and its arguments. Returns the status to exit with;
// a signal that ends the watcher ends it with that signal.
int WatchForIdle(IdleSource& source, std::uint64_t ms, const std::vector<std::string>& saver);

}  // namespace vortex
