// Reading the start of a small file safely: only a regular file is read, the open
// never waits (a FIFO at the path would block forever) and at most `limit` bytes
// are taken, however large the file or whatever a link at the path points to.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace vortex {

struct FileHead {
  std::string bytes;   // at most the limit
  bool whole = false;  // false when the file goes on past the limit
};

// Throws VortexError naming the file and the reason when it cannot be read that way.
FileHead ReadFileHead(const std::filesystem::path& file, std::size_t limit);

}  // namespace vortex
