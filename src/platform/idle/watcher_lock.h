// The lock that keeps one idle watcher per session, as the saver's keeps one run per
// display (posix/instance_lock.h): in the same private folders, named after the
// session the watcher watches, and holding the watcher's process id so that
// --on-idle-disable can stop it. A watcher never runs without it.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vortex {

// The session's name in the lock: its Wayland display where it has one (an Xwayland
// DISPLAY beside it is not the session), else its X display as the saver's lock
// counts displays; empty for neither.
std::string WatchedSession(const char* x, const char* wayland);
// The lock file's name for that session ("vortex-on-idle-wayland-0.lock").
std::string WatcherLockName(const std::string& session);
// The same for this process's DISPLAY and WAYLAND_DISPLAY.
std::string WatcherLockName();

struct RunningWatcher {
  std::string session;  // as WatchedSession gave it
  pid_t pid = 0;        // 0 when its lock holds none
};

// Every watcher of this user that holds a lock in `folders`, whatever its session.
std::vector<RunningWatcher> RunningWatchers(const std::vector<std::filesystem::path>& folders);

}  // namespace vortex
