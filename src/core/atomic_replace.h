// Replacing a small file atomically: the new contents go to a temporary file beside
// the file (created exclusively, never through a planted link), are flushed to disk
// and renamed over it, so a reader in another process sees the old contents or the
// new, never a part, and a failed write leaves the old file and no temporary file.
// A link at the path is followed only when it and the file it leads to are the
// running user's; that file is replaced in its own folder, and the folders on the way
// must be the user's or root's (core/folders_on_the_way.h). A replaced file keeps its
// owner (where the process may give it), group and mode; one its owner made
// read-only is refused. Only a regular file is ever replaced: a folder, device, FIFO
// or socket at the path stays as it is and the write fails. Root never writes into
// another user's folder, where the user could no longer change what root left.
// In the browser, whose files only the page and the module share, the new contents
// are renamed over the file without these checks.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "core/variant.h"

namespace vortex {

// A file that could not be written: which one, and why in plain words.
class FileWriteError : public VortexError {
 public:
  FileWriteError(const std::filesystem::path& file, const std::string& reason)
      : VortexError("cannot write " + file.string() + ": " + reason),
        file_(file.string()),
        reason_(reason) {}
  const std::string& File() const { return file_; }
  const std::string& Reason() const { return reason_; }

 private:
  std::string file_;
  std::string reason_;
};

// Root writing into another user's folder (HOME=/home/USER, sudo -E) would leave
// that user files and folders of root's they can no longer change: throws
// FileWriteError naming the user to run it as. Nothing for other users, nor on
// Windows. ReplaceFileContents makes this check first.
void RefuseRootInOthersFolder(const std::filesystem::path& file);

// The file changed on disk after the new contents were made from it.
class FileChangedError : public FileWriteError {
 public:
  explicit FileChangedError(const std::filesystem::path& file)
      : FileWriteError(file, "it changed while it was being edited") {}
};

// Throws FileWriteError when the file cannot be replaced. Creates a missing folder
// of a path that is not a link. `unchanged`, when given, is asked just before the
// rename whether the file is still the one the contents were made from; when it is
// not, nothing is replaced and FileChangedError is thrown, so that another writer's
// save is not lost.
void ReplaceFileContents(const std::filesystem::path& file, const std::string& contents,
                         const std::function<bool()>& unchanged = {});

}  // namespace vortex
