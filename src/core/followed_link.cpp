/*
 * Follows the links at a path's end one hop at a time with lstat and read_symlink, until something
 * that is not a link, or nothing, is found. Every link on the way, and any file reached through
 * one, must belong to the effective user, or the call throws.
 */
#include "core/followed_link.h"

#ifndef _WIN32

#include <unistd.h>

#include <cerrno>

#include "core/failure_reason.h"
#include "core/atomic_replace.h"

namespace vortex {
namespace {

constexpr int kMostLinks = 40;  // as the kernel's own limit on links in a path

}  // namespace

FollowedLink FollowUsersLinks(const std::filesystem::path& file) {
  FollowedLink target{file};
  const uid_t user = geteuid();
  for (int hops = 0;; ++hops) {
    if (lstat(target.path.c_str(), &target.info) != 0) {
      if (errno != ENOENT) throw FileWriteError(file, SystemReason(errno));
      return target;
    }
    if (!S_ISLNK(target.info.st_mode)) {
      target.exists = true;
      if (target.linked && target.info.st_uid != user)
        throw FileWriteError(file,
                             "it is a link to a file of another user's, which is not followed");
      return target;
    }
    if (target.info.st_uid != user)
      throw FileWriteError(file, "it is a link of another user's, which is not followed");
    if (hops == kMostLinks) throw FileWriteError(file, SystemReason(ELOOP));
    std::error_code error;
    const std::filesystem::path next = std::filesystem::read_symlink(target.path, error);
    if (error) throw FileWriteError(file, SystemReason(error));
    // A relative target is taken from the link's own folder, so a link a/b that holds c leads to
    // a/c.
    target.path = next.is_absolute() ? next : target.path.parent_path() / next;
    target.linked = true;
  }
}

}  // namespace vortex

#endif
