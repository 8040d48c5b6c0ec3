// Whether the folders a file is written in, or removed from, are the running user's.
// Another user's folder or link on the way (a group-writable ~/.config lets others
// plant one) would have the write land where they chose, and replace a file of
// theirs with one of ours. POSIX only; nothing on Windows.
#pragma once

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>

namespace vortex {

// Follows the folders of `file` from the root down, links and ".." as the kernel
// would: every link on the way, and every folder it ends in, must be the running
// user's or root's, from that folder up to one nobody else may change (the first not
// writable by its group or others, or sticky). Folders still missing are the
// writer's to make. Throws FileWriteError (core/atomic_replace.h) naming `file`,
// and the folder or link and its owner.
void RefuseOthersFoldersOnTheWay(const std::filesystem::path& file);

#ifndef _WIN32
// The same for the folder held open as `folderFd` (at `folder`), which the writer
// then writes in whatever is put at that path later. Returns its status.
struct stat RefuseOthersHeldFolder(const std::filesystem::path& file,
                                   const std::filesystem::path& folder, int folderFd);
#endif

}  // namespace vortex
