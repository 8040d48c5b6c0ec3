// The lock that tells a running copy of vortex from a second one: a file locked for
// the life of the process, in a folder that only this user can write to (the
// session's runtime folder, else a private folder in the user's cache), and used
// only when the file is this user's own and nobody else can open it. Another user
// can therefore neither stop the saver nor take the lock first.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vortex {

enum class LockOutcome {
  Taken,          // ours until the process ends: no other copy runs
  HeldElsewhere,  // another copy of this user holds it
  Unavailable,    // no folder or file fit to lock: nothing is known of other copies
};

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Tries the folders in order; the first one fit for the lock decides.
  LockOutcome Take(const std::vector<std::filesystem::path>& folders);
  // The file that was locked or found held, when there was one.
  const std::filesystem::path& File() const { return file_; }

 private:
  int fd_ = -1;
  std::filesystem::path file_;
};

// Where the lock may live, best first: $XDG_RUNTIME_DIR, then vortex/ in
// $XDG_CACHE_HOME (or ~/.cache).
std::vector<std::filesystem::path> LockFolders();

}  // namespace vortex
