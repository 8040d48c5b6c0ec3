// The browser's file system is the module's memory, shared only with the page, which
// writes it while no run reads it: no other process, user, link of theirs or disk. The
// new contents still go to a file beside and are renamed over the old, so a failed
// write keeps the old file.
#ifdef __EMSCRIPTEN__

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/failure_reason.h"
#include "core/atomic_replace.h"

namespace vortex {

void RefuseRootInOthersFolder(const std::filesystem::path&) {}

void ReplaceFileContents(const std::filesystem::path& file, const std::string& contents,
                         const std::function<bool()>& unchanged) {
  std::error_code error;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
  if (error) throw FileWriteError(file, SystemReason(error));
  const std::string temporary = file.string() + ".tmp-module";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw FileWriteError(file, SystemReason(errno));
  auto fail = [&](int failure) {
    unlink(temporary.c_str());
    throw FileWriteError(file, SystemReason(failure));
  };
  for (size_t done = 0; done < contents.size();) {
    const ssize_t wrote = write(fd, contents.data() + done, contents.size() - done);
    if (wrote < 0) {
      const int failure = errno;
      close(fd);
      fail(failure);
    }
    done += static_cast<size_t>(wrote);
  }
  if (close(fd) != 0) fail(errno);
  if (unchanged && !unchanged()) {
    unlink(temporary.c_str());
    throw FileChangedError(file);
  }
  if (std::rename(temporary.c_str(), file.c_str()) != 0) fail(errno);
}

}  // namespace vortex

#endif
