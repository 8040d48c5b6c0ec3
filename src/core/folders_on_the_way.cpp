#include "core/folders_on_the_way.h"

#ifndef _WIN32

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/failure_reason.h"
#include "core/home_folder.h"
#include "core/atomic_replace.h"

namespace vortex {
namespace {

constexpr int kMostLinks = 40;  // as the kernel's own limit on links in a path

bool UsersOrRoots(uid_t owner) { return owner == 0 || owner == geteuid(); }

// Nobody but its owner may add, rename or remove what is in it.
bool OnlyItsOwnerChanges(const struct stat& info) {
  return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (info.st_mode & S_ISVTX) != 0;
}

[[noreturn]] void Refuse(const std::filesystem::path& file, const std::filesystem::path& where,
                         uid_t owner, bool link) {
  const std::string name = UserName(owner);
  if (geteuid() == 0)
    throw FileWriteError(file, "it is in a folder of " + name + "'s; run this as " + name +
                                   ", whose screen it is, not as root");
  throw FileWriteError(file,
                       link ? where.string() + " is a link of " + name + "'s, which is not followed"
                            : "the folder " + where.string() + " is " + name + "'s, not yours");
}

// The components of a path, last first, to be taken from the back.
void PushComponents(const std::filesystem::path& path, std::vector<std::string>& components) {
  std::vector<std::string> forward;
  for (const auto& component : path.relative_path()) forward.push_back(component.string());
  components.insert(components.end(), forward.rbegin(), forward.rend());
}

}  // namespace

void RefuseOthersFoldersOnTheWay(const std::filesystem::path& file) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(file, error);
  if (error) throw FileWriteError(file, SystemReason(error));
  std::vector<std::string> components;
  PushComponents(absolute.parent_path(), components);
  // The deepest folder there is, reached as the kernel would reach it.
  std::filesystem::path reached = "/";
  int links = 0;
  while (!components.empty()) {
    const std::string component = components.back();
    components.pop_back();
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      reached = reached.parent_path();
      continue;
    }
    const std::filesystem::path next = reached / component;
    struct stat info {};
    if (lstat(next.c_str(), &info) != 0) break;  // the writer makes the rest
    if (S_ISLNK(info.st_mode)) {
      if (!UsersOrRoots(info.st_uid)) Refuse(file, next, info.st_uid, true);
      if (++links > kMostLinks) throw FileWriteError(file, SystemReason(ELOOP));
      const std::filesystem::path target = std::filesystem::read_symlink(next, error);
      if (error) throw FileWriteError(file, SystemReason(error));
      if (target.is_absolute()) reached = "/";
      PushComponents(target, components);
      continue;
    }
    if (!S_ISDIR(info.st_mode)) break;  // the write itself says what is wrong
    reached = next;
  }
  // Above a folder only its owner changes, nobody else can move it or what it holds.
  for (std::filesystem::path folder = reached;; folder = folder.parent_path()) {
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0) throw FileWriteError(file, SystemReason(errno));
    if (!UsersOrRoots(info.st_uid)) Refuse(file, folder, info.st_uid, false);
    if (OnlyItsOwnerChanges(info) || folder == folder.root_path()) return;
  }
}

struct stat RefuseOthersHeldFolder(const std::filesystem::path& file,
                                   const std::filesystem::path& folder, int folderFd) {
  struct stat info {};
  if (fstat(folderFd, &info) != 0) throw FileWriteError(file, SystemReason(errno));
  if (!UsersOrRoots(info.st_uid)) Refuse(file, folder, info.st_uid, false);
  return info;
}

}  // namespace vortex

#else

namespace vortex {

void RefuseOthersFoldersOnTheWay(const std::filesystem::path&) {}

}  // namespace vortex

#endif
