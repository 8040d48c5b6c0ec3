// Temporary files of writers that were killed before they could remove them. A live
// writer holds an exclusive flock on its temporary file until it has renamed it, so a
// file that nobody locks, and that has not been written for a while, is a leftover.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace vortex {

// Removes the regular files in `folder`, owned by the running user, of mode 0600 and
// one link (as mkstemp makes them), whose names
// `isLeftover` accepts, that no one holds a lock on and that were last written at
// least `minimumAge` ago. Whatever cannot be checked stays. POSIX only.
void RemoveLeftoverFiles(const std::filesystem::path& folder,
                         const std::function<bool(const std::string&)>& isLeftover,
                         std::chrono::seconds minimumAge);

}  // namespace vortex
