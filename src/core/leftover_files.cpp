#include "core/leftover_files.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

namespace vortex {
namespace {

// File times come from a finer clock than time(): a file just written may look a
// second younger than now, so no age asked for means no age is checked.
bool OldEnough(const struct stat& file, std::chrono::seconds minimumAge) {
  return minimumAge.count() <= 0 || std::time(nullptr) - file.st_mtime >= minimumAge.count();
}

}  // namespace

void RemoveLeftoverFiles(const std::filesystem::path& folder,
                         const std::function<bool(const std::string&)>& isLeftover,
                         std::chrono::seconds minimumAge) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (!isLeftover(entry.path().filename().string())) continue;
    const int fd = open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened = {}, named = {};
    // The name must still be the file that was checked: a writer may have renamed it.
    // A writer's temporary file is private (0600) and has no other name: a file of
    // the user's that merely looks like one has other permissions or links.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        opened.st_uid == geteuid() && (opened.st_mode & 07777) == 0600 && opened.st_nlink == 1 &&
        OldEnough(opened, minimumAge) &&
        lstat(entry.path().c_str(), &named) == 0 && named.st_ino == opened.st_ino &&
        named.st_dev == opened.st_dev)
      unlink(entry.path().c_str());
    close(fd);
  }
}

}  // namespace vortex
#endif
