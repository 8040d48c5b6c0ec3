#include "platform/posix/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace vortex {
namespace {

constexpr const char* kLockName = "vortex.lock";

// A folder another user could write to would let that user replace the file.
bool IsPrivateFolder(const std::filesystem::path& folder) {
  struct stat info {};
  return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & 022) == 0;
}

// A file someone else could open could be locked by them.
bool IsPrivateFile(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & 077) == 0;
}

}  // namespace

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) close(fd_);
}

LockOutcome InstanceLock::Take(const std::vector<std::filesystem::path>& folders) {
  for (const auto& folder : folders) {
    if (folder.empty() || !folder.is_absolute()) continue;
    // A private folder of our own is made when missing; one that is there must pass.
    std::error_code error;
    if (!std::filesystem::exists(folder, error)) {
      std::filesystem::create_directories(folder.parent_path(), error);
      mkdir(folder.c_str(), 0700);
    }
    if (!IsPrivateFolder(folder)) continue;
    const std::filesystem::path file = folder / kLockName;
    const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) continue;
    if (!IsPrivateFile(fd)) {
      close(fd);
      continue;
    }
    file_ = file;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return LockOutcome::Taken;
    }
    const bool held = errno == EWOULDBLOCK;
    close(fd);
    if (held) return LockOutcome::HeldElsewhere;
  }
  file_.clear();
  return LockOutcome::Unavailable;
}

std::vector<std::filesystem::path> LockFolders() {
  std::vector<std::filesystem::path> folders;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) folders.emplace_back(runtime);
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  if (cache && *cache)
    folders.push_back(std::filesystem::path(cache) / "vortex");
  else if (home && *home)
    folders.push_back(std::filesystem::path(home) / ".cache" / "vortex");
  return folders;
}

}  // namespace vortex
