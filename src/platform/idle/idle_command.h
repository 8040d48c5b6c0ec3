// What `vortex --on-idle`, `--on-idle-enable` and `--on-idle-disable` do (see
// idle_options.h for the command line, idle_watcher.h for the watcher itself).
//
// - One watcher per session: a lock like the saver's, per display, holding the
//   watcher's process id so that --on-idle-disable can stop it.
// - Where an X11 screen-saver daemon runs, the watcher refuses: that daemon starts
//   Vortex, once it lists it.
// - --on-idle-enable writes the autostart entry and starts a watcher now (replacing
//   one that runs); --on-idle-disable removes the entry and stops the watcher.
#pragma once

#include <string>
#include <vector>

namespace vortex {

// Returns the exit status.
int RunIdleCommand(const std::vector<std::string>& arguments);

}  // namespace vortex
