// The lock that tells a running copy of vortex from a second one: a file locked for
// the life of the process, in a folder that only this user can write to (the
// session's runtime folder, else a private folder in the user's cache), and used
// only when the file is this user's own and nobody else can open it. Another user
// can therefore neither stop the saver nor take the lock first. Where no lock can be
// had, the second copy is told apart by the processes (posix/other_copy.h).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vortex {

inline constexpr char kLockName[] = "vortex.lock";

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
  LockOutcome Take(const std::vector<std::filesystem::path>& folders,
                   const std::string& name = kLockName);
  // The file that was locked or found held, when there was one.
  const std::filesystem::path& File() const { return file_; }

 private:
  int fd_ = -1;
  std::filesystem::path file_;
};

// Where the lock may live, best first, from the user alone and never from the
// environment, so that every copy of that user looks in the same place: the
// session's /run/user/UID when it is theirs and private, then vortex/ in the
// cache folder of their home as the password database has it.
std::vector<std::filesystem::path> LockFolders();
std::vector<std::filesystem::path> LockFolders(const std::filesystem::path& runtime,
                                               const std::filesystem::path& home);

// The lock's name: one per display ("vortex-:1.lock"), as the window search of a
// second copy looks at one display only; kLockName without one. Every name of one
// local X server (":1", ":1.0", "unix:1", "localhost:1") gives the same lock. Another
// `program` ("vortex-on-idle") gets locks of its own, named the same way.
std::string LockName(const std::string& program = "vortex");
// The same for the given DISPLAY and WAYLAND_DISPLAY (null when unset).
std::string LockNameFor(const char* x, const char* wayland, const std::string& program = "vortex");
// An X display name as the lock knows it: the screen dropped, and a host that is
// this machine's own local server written as nothing (":1").
std::string DisplayOfLock(const std::string& display);

}  // namespace vortex
