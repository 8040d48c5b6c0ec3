#include "settings/bounded_read.h"

#include <algorithm>

#include "core/failure_reason.h"
#include "core/variant.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace vortex {
namespace {

[[noreturn]] void Unreadable(const std::filesystem::path& file, const std::string& reason) {
  throw VortexError("cannot read " + file.string() + ": " + reason);
}

#ifndef _WIN32
void RefuseWhatIsNoFile(const std::filesystem::path& file, const struct stat& info) {
  if (!S_ISREG(info.st_mode))
    Unreadable(file, S_ISDIR(info.st_mode) ? "a folder has that name" : "it is not a file");
}
#endif

}  // namespace

#ifdef _WIN32

FileHead ReadFileHead(const std::filesystem::path& file, std::size_t limit) {
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) Unreadable(file, WindowsReason(GetLastError()));
  FileHead head;
  // A pipe or a device at the path is not a settings file.
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    Unreadable(file, "it is not a file");
  }
  head.bytes.resize(limit + 1);
  std::size_t got = 0;
  while (got < head.bytes.size()) {
    DWORD read = 0;
    if (!ReadFile(handle, head.bytes.data() + got, static_cast<DWORD>(head.bytes.size() - got),
                  &read, nullptr)) {
      const DWORD error = GetLastError();
      CloseHandle(handle);
      Unreadable(file, WindowsReason(error));
    }
    if (read == 0) break;
    got += read;
  }
  CloseHandle(handle);
  head.whole = got <= limit;
  head.bytes.resize(std::min(got, limit));
  return head;
}

#else

FileHead ReadFileHead(const std::filesystem::path& file, std::size_t limit) {
  // Opening is already an act on a device (a watchdog starts its timer, a tape
  // rewinds) or a FIFO (its waiting writer goes on): what is no file is not opened.
  struct stat named {};
  if (stat(file.c_str(), &named) != 0) Unreadable(file, SystemReason(errno));
  RefuseWhatIsNoFile(file, named);
  // What is there may change between the look and the open: O_NONBLOCK so that a
  // FIFO put there meanwhile never waits, O_NOCTTY so that a terminal never becomes
  // ours, and the open file checked again.
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) Unreadable(file, SystemReason(errno));
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    const int error = errno;
    close(fd);
    Unreadable(file, SystemReason(error));
  }
  if (!S_ISREG(info.st_mode)) close(fd);
  RefuseWhatIsNoFile(file, info);
  FileHead head;
  head.bytes.resize(limit + 1);  // one byte more tells whether the file goes on
  std::size_t got = 0;
  while (got < head.bytes.size()) {
    const ssize_t read = ::read(fd, head.bytes.data() + got, head.bytes.size() - got);
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) {
      const int error = errno;
      close(fd);
      Unreadable(file, SystemReason(error));
    }
    if (read == 0) break;
    got += static_cast<std::size_t>(read);
  }
  close(fd);
  head.whole = got <= limit;
  head.bytes.resize(std::min(got, limit));
  return head;
}

#endif

}  // namespace vortex
