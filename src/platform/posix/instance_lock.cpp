#include "platform/posix/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "core/home_folder.h"

namespace vortex {
namespace {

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

LockOutcome InstanceLock::Take(const std::vector<std::filesystem::path>& folders,
                               const std::string& name) {
  for (const auto& folder : folders) {
    if (folder.empty() || !folder.is_absolute()) continue;
    // A private folder of our own is made when missing; one that is there must pass.
    std::error_code error;
    if (!std::filesystem::exists(folder, error)) {
      std::filesystem::create_directories(folder.parent_path(), error);
      mkdir(folder.c_str(), 0700);
    }
    if (!IsPrivateFolder(folder)) continue;
    const std::filesystem::path file = folder / name;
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

std::vector<std::filesystem::path> LockFolders(const std::filesystem::path& runtime,
                                               const std::filesystem::path& home) {
  std::vector<std::filesystem::path> folders;
  // The session's folder only when it is there, ours and shut to everyone else: it
  // is never made here, that is the login manager's.
  struct stat info {};
  if (!runtime.empty() && lstat(runtime.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
      info.st_uid == geteuid() && (info.st_mode & 077) == 0)
    folders.push_back(runtime);
  if (!home.empty()) folders.push_back(home / ".cache" / "vortex");
  return folders;
}

std::vector<std::filesystem::path> LockFolders() {
  return LockFolders("/run/user/" + std::to_string(geteuid()), PasswordDatabaseHome());
}

std::string DisplayOfLock(const std::string& display) {
  std::string name = display;
  const size_t colon = name.rfind(':');
  if (colon == std::string::npos) return name;
  // ":1.0" and ":1" are the same server: the screen does not count.
  if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > colon) name.erase(dot);
  // "unix:1", "localhost:1" and this machine's own name reach the same local server
  // as ":1" (the last two over TCP, where the server listens there).
  const std::string host = name.substr(0, colon);
  char own[256] = {};
  const bool ownName = gethostname(own, sizeof own - 1) == 0 && host == own;
  if (host == "unix" || host == "localhost" || host == "127.0.0.1" || host == "[::1]" ||
      host == "::1" || ownName)
    name.erase(0, colon);
  return name;
}

std::string LockNameFor(const char* x, const char* wayland, const std::string& program) {
  std::string display;
  if (x && *x)
    display = DisplayOfLock(x);
  else if (wayland && *wayland)
    display = wayland;
  if (display.empty()) return program + ".lock";
  for (char& c : display)
    if (c == '/') c = '_';
  return program + "-" + display + ".lock";
}

std::string LockName(const std::string& program) {
  return LockNameFor(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), program);
}

}  // namespace vortex
