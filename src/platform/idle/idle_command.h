// What `vortex --on-idle`, `--on-idle-enable` and `--on-idle-disable` do (see
// idle_options.h for the command line, idle_watcher.h for the watcher itself).
//
// - One watcher per session, and none without its lock (watcher_lock.h).
// - Where an X11 screen-saver daemon runs, the watcher refuses: that daemon starts
//   Vortex, once it lists it.
// - --on-idle-enable writes the autostart entry and starts a watcher now (replacing
//   the session's one that runs); --on-idle-disable removes the entry and stops every
//   watcher of the user's, whatever session it watches.
#pragma once

#include <string>
#include <vector>

namespace vortex {

// Returns the exit status.
int RunIdleCommand(const std::vector<std::string>& arguments);

}  // namespace vortex
