/*
 * Names, parses and probes the idle watcher's per-session lock files. A name is the prefix, then
 * "-" and the session unless the session is empty, then the suffix. SessionOfLockName inverts
 * that. WatchedSession gets the session by building the lock name for the displays and parsing it
 * back. RunningWatchers recognises lock files by the same parse, then asks the instance lock
 * whether another process holds each one.
 */
#include "platform/idle/watcher_lock.h"

#include <cstdlib>
#include <fstream>

#include "platform/posix/instance_lock.h"

namespace vortex {
namespace {

constexpr char kPrefix[] = "vortex-on-idle";
constexpr char kSuffix[] = ".lock";

// The session of a watcher's lock file name; false for any other file.
bool SessionOfLockName(const std::string& name, std::string& session) {
  const std::string prefix = kPrefix, suffix = kSuffix;
  if (name.size() < prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  const std::string middle =
      name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  if (middle.empty()) {
    session.clear();
    return true;
  }
  // A bare dash ("vortex-on-idle-.lock") or a missing dash ("vortex-on-idlex.lock") is not a
  // watcher's lock.
  if (middle.size() < 2 || middle[0] != '-') return false;
  session = middle.substr(1);
  return true;
}

}  // namespace

std::string WatchedSession(const char* x, const char* wayland) {
  const bool onWayland = wayland != nullptr && *wayland != '\0';
  // An Xwayland DISPLAY is dropped when a Wayland display is set, so the name comes from the
  // Wayland display alone; a name that fails to parse leaves the session empty.
  const std::string name = LockNameFor(onWayland ? nullptr : x, wayland, kPrefix);
  std::string session;
  SessionOfLockName(name, session);
  return session;
}

std::string WatcherLockName(const std::string& session) {
  return session.empty() ? std::string(kPrefix) + kSuffix
                         : std::string(kPrefix) + "-" + session + kSuffix;
}

std::string WatcherLockName() {
  return WatcherLockName(WatchedSession(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY")));
}

std::vector<RunningWatcher> RunningWatchers(const std::vector<std::filesystem::path>& folders) {
  std::vector<RunningWatcher> watchers;
  for (const auto& folder : folders) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      RunningWatcher watcher;
      if (!SessionOfLockName(entry.path().filename().string(), watcher.session)) continue;
      // The lock itself decides, so that only a file that passes its checks counts.
      InstanceLock probe;
      if (probe.Take({folder}, entry.path().filename().string()) != LockOutcome::HeldElsewhere)
        continue;
      // An unreadable or non-numeric file leaves pid at 0.
      std::ifstream(probe.File()) >> watcher.pid;
      watchers.push_back(watcher);
    }
  }
  return watchers;
}

}  // namespace vortex
