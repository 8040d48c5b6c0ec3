#include "render/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include "core/failure_reason.h"

namespace vortex {

OutputFile::OutputFile(const std::string& file) : file_(file) {
  const std::filesystem::path path(file);
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) Fail(SystemReason(EISDIR));
  temporary_ = (folder / ("." + path.filename().string() + ".partial-XXXXXX")).string();
  fd_ = mkostemp(temporary_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    temporary_.clear();
    Fail(SystemReason(errno));
  }
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) close(fd_);
  if (!committed_ && !temporary_.empty()) unlink(temporary_.c_str());
}

int OutputFile::TakeDescriptor() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void OutputFile::Commit() {
  // mkostemp made it private; a picture gets what any new file would get.
  const mode_t mask = umask(0);
  umask(mask);
  if (chmod(temporary_.c_str(), 0666 & ~mask) != 0) Fail(SystemReason(errno));
  if (fd_ >= 0) {
    const int fd = TakeDescriptor();
    if (close(fd) != 0) Fail(SystemReason(errno));
  }
  if (rename(temporary_.c_str(), file_.c_str()) != 0) Fail(SystemReason(errno));
  committed_ = true;
}

void OutputFile::Fail(const std::string& reason) const {
  throw std::runtime_error("cannot write " + file_ + ": " + reason);
}

}  // namespace vortex
