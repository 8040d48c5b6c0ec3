/*
 * Checks a path before code there is used. It resolves the path, then requires the file and every
 * folder up to the root to be owned by root or the effective user and closed to writing by group
 * and others; a sticky folder may be open to writing. The result is empty when every check passes,
 * else one line naming the first failure, with `kind` naming the object.
 */
#include "platform/posix/trusted_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/failure_reason.h"

namespace vortex {
namespace {

bool TrustedOwner(const struct stat& info) { return info.st_uid == 0 || info.st_uid == geteuid(); }

bool OthersMayWrite(const struct stat& info) { return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

}  // namespace

std::string UntrustedReason(const std::filesystem::path& path, const std::string& kind) {
  std::error_code error;
  // Resolving links first makes the checks apply to the file a link leads to, not to the link.
  const std::filesystem::path real = std::filesystem::canonical(path, error);
  if (error) {
    return error == std::errc::no_such_file_or_directory
               ? path.string() + " is missing"
               : path.string() + " cannot be checked: " + SystemReason(error);
  }
  struct stat info {};
  // With an empty result meaning trusted, every failure must give words instead.
  if (stat(real.c_str(), &info) != 0) return real.string() + ": " + SystemReason(errno);
  if (!TrustedOwner(info))
    return kind + " " + real.string() + " belongs to user " + std::to_string(info.st_uid) +
           ", neither root nor you";
  if (OthersMayWrite(info))
    return kind + " " + real.string() + " may be written by others than its owner";
  // Every folder from the file's own up to the root. A sticky one (/tmp) passes: the
  // entry below it, already checked, is not others' to rename or remove.
  for (std::filesystem::path folder = real.parent_path();; folder = folder.parent_path()) {
    if (stat(folder.c_str(), &info) != 0) return folder.string() + ": " + SystemReason(errno);
    if (!TrustedOwner(info))
      return "the folder " + folder.string() + " of " + kind + " belongs to user " +
             std::to_string(info.st_uid) + ", neither root nor you";
    // /tmp, mode 1777, passes because its sticky bit is set; a folder with mode 0777 does not.
    if (OthersMayWrite(info) && (info.st_mode & S_ISVTX) == 0)
      return "the folder " + folder.string() + " of " + kind +
             " may be written by others than its owner";
    // The root's parent is itself, so the loop stops once "/" has been checked.
    if (folder == folder.root_path()) break;
  }
  return "";
}

}  // namespace vortex
