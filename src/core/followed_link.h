// Where a file a writer is given really is, links at its end followed only as a
// writer may: a link is followed when it and what it leads to are the running user's
// (root's only when root's), so that a link another user planted never chooses the
// file that is written (/etc/passwd, /dev/sda for root). POSIX only.
#pragma once

#ifndef _WIN32

#include <sys/stat.h>

#include <filesystem>

namespace vortex {

struct FollowedLink {
  std::filesystem::path path;  // the file the path leads to
  bool linked = false;         // reached through a link
  bool exists = false;
  struct stat info {};  // of that file, when it exists
};

// Throws FileWriteError (core/atomic_replace.h) naming `file` when a link on the
// way is not to be followed, or cannot be read.
FollowedLink FollowUsersLinks(const std::filesystem::path& file);

}  // namespace vortex

#endif
