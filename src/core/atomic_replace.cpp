#include "core/atomic_replace.h"

// The web module has its own (atomic_replace_web.cpp).
#ifndef __EMSCRIPTEN__

#include "core/failure_reason.h"
#include "core/home_folder.h"
#include "core/leftover_files.h"
#include "core/folders_on_the_way.h"
#include "core/followed_link.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#endif

namespace vortex {
namespace {

namespace fs = std::filesystem;

// Temporary files are "<name>.tmp-" and six random characters, beside the file.
constexpr const char* kTemporaryMark = ".tmp-";
constexpr size_t kRandomPart = 6;

bool IsTemporaryOf(const std::string& candidate, const std::string& prefix) {
  return candidate.size() == prefix.size() + kRandomPart &&
         candidate.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

#ifdef _WIN32

namespace {

// A writer that died left its temporary file; a live one holds its file open without
// sharing delete, so DeleteFile fails on it and it stays.
void RemoveStaleTemporaries(const fs::path& folder, const std::string& prefix) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (IsTemporaryOf(entry.path().filename().string(), prefix)) DeleteFileW(entry.path().c_str());
  }
}

}  // namespace

void RefuseRootInOthersFolder(const fs::path&) {}

void ReplaceFileContents(const fs::path& file, const std::string& contents,
                         const std::function<bool()>& unchanged) {
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  std::error_code folderError;
  fs::create_directories(folder, folderError);
  if (folderError) throw FileWriteError(file, SystemReason(folderError));
  const DWORD attributes = GetFileAttributesW(file.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    throw FileWriteError(file, "a folder has that name");

  const std::string prefix = file.filename().string() + kTemporaryMark;
  RemoveStaleTemporaries(folder, prefix);

  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  HANDLE handle = INVALID_HANDLE_VALUE;
  fs::path temporary;
  DWORD error = ERROR_FILE_EXISTS;
  unsigned long long seed =
      GetTickCount64() ^ (static_cast<unsigned long long>(GetCurrentProcessId()) << 32);
  for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
    std::string name = prefix;
    for (size_t i = 0; i < kRandomPart; ++i) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      name += kLetters[(seed >> 33) % (sizeof kLetters - 1)];
    }
    temporary = folder / name;
    // CREATE_NEW never opens what is already there; no FILE_SHARE_DELETE keeps it ours.
    handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) error = GetLastError();
    if (handle == INVALID_HANDLE_VALUE && error != ERROR_FILE_EXISTS) break;
  }
  if (handle == INVALID_HANDLE_VALUE) throw FileWriteError(file, WindowsReason(error));

  auto fail = [&](DWORD failure) {
    CloseHandle(handle);
    DeleteFileW(temporary.c_str());
    throw FileWriteError(file, WindowsReason(failure));
  };
  DWORD written = 0;
  if (!WriteFile(handle, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr))
    fail(GetLastError());
  if (written != contents.size()) fail(ERROR_DISK_FULL);
  if (!FlushFileBuffers(handle)) fail(GetLastError());
  if (!CloseHandle(handle)) {
    error = GetLastError();
    DeleteFileW(temporary.c_str());
    throw FileWriteError(file, WindowsReason(error));
  }
  if (unchanged && !unchanged()) {
    DeleteFileW(temporary.c_str());
    throw FileChangedError(file);
  }
  if (!MoveFileExW(temporary.c_str(), file.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = GetLastError();
    DeleteFileW(temporary.c_str());
    throw FileWriteError(file, WindowsReason(error));
  }
}

#else

namespace {

// A file its owner made read-only is left as it is, and the write says so.
void RefuseReadOnly(const fs::path& file, mode_t mode) {
  if (mode & S_IWUSR) return;
  char octal[8];
  std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode & 07777));
  throw FileWriteError(
      file, (mode & S_IRUSR ? std::string("it is read-only (mode ")
                            : std::string("it is neither readable nor writable (mode ")) +
                octal + ")");
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// An open, locked temporary file that is still the one its name shows (a cleaner in
// another process may have taken it for stale between its creation and the lock),
// in the folder held open.
struct Temporary {
  std::string path;
  std::string name;
  int fd = -1;
};

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

Temporary CreateTemporary(const fs::path& file, const fs::path& folder, int folderFd,
                          const struct stat& held, const std::string& prefix) {
  for (;;) {
    Temporary temporary;
    temporary.path = (folder / (prefix + "XXXXXX")).string();
    // mkostemp: O_CREAT | O_EXCL, mode 0600, so a planted file or link is never opened.
    temporary.fd = mkostemp(temporary.path.data(), O_CLOEXEC);
    if (temporary.fd < 0) throw FileWriteError(file, SystemReason(errno));
    temporary.name = fs::path(temporary.path).filename().string();
    // A file system without locks still gets its write; only the cleanup is lost.
    int locked = flock(temporary.fd, LOCK_EX);
    while (locked != 0 && errno == EINTR) locked = flock(temporary.fd, LOCK_EX);
    struct stat opened = {}, named = {}, there = {};
    const bool ours = fstat(temporary.fd, &opened) == 0 &&
                      fstatat(folderFd, temporary.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                      SameFile(named, opened);
    if (ours) return temporary;
    close(temporary.fd);
    // Made in another folder put at the held one's place: written nowhere.
    if (stat(folder.c_str(), &there) != 0 || !SameFile(there, held))
      throw FileWriteError(file, "its folder was moved while it was being written");
  }
}

struct HeldFolder {
  int fd = -1;
  ~HeldFolder() {
    if (fd >= 0) close(fd);
  }
};

ssize_t WriteAll(int fd, const std::string& contents) {
  size_t done = 0;
  while (done < contents.size()) {
    const ssize_t wrote = write(fd, contents.data() + done, contents.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return -1;
    done += static_cast<size_t>(wrote);
  }
  return static_cast<ssize_t>(done);
}

}  // namespace

// The nearest folder there is on the way decides, or the link there: a user's link
// from their home into a folder of root's is still the user's.
void RefuseRootInOthersFolder(const fs::path& file) {
  if (geteuid() != 0) return;
  for (fs::path folder = file.parent_path(); !folder.empty(); folder = folder.parent_path()) {
    struct stat info {};
    if (lstat(folder.c_str(), &info) == 0) {
      if (info.st_uid != 0) {
        const std::string owner = UserName(info.st_uid);
        throw FileWriteError(file, "it is in a folder of " + owner + "'s; run this as " + owner +
                                       ", whose screen it is, not as root");
      }
      return;
    }
    if (folder == folder.parent_path()) return;
  }
}

void ReplaceFileContents(const fs::path& file, const std::string& contents,
                         const std::function<bool()>& unchanged) {
  RefuseRootInOthersFolder(file);
  RefuseOthersFoldersOnTheWay(file);
  std::error_code error;
  if (file.has_parent_path() && !fs::is_symlink(fs::symlink_status(file, error))) {
    fs::create_directories(file.parent_path(), error);
    if (error) throw FileWriteError(file, SystemReason(error));
  }
  const FollowedLink target = FollowUsersLinks(file);
  // The folder the link leads into is written in too, so it is checked as well.
  if (target.linked) {
    try {
      RefuseOthersFoldersOnTheWay(target.path);
    } catch (const FileWriteError& refused) {
      throw FileWriteError(file, refused.Reason());
    }
  }
  // Through a link only a file is replaced: a link to a device or a folder is not
  // the user's settings, and replacing it could harm the system.
  if (target.linked && target.exists && !S_ISREG(target.info.st_mode))
    throw FileWriteError(file, "it is a link to something that is not a file");
  if (target.exists && S_ISDIR(target.info.st_mode))
    throw FileWriteError(file, SystemReason(EISDIR));
  // A device, FIFO or socket is someone's way in or out, never a settings file:
  // renaming over it would turn /dev/null into a plain file for the whole system.
  if (target.exists && !S_ISREG(target.info.st_mode))
    throw FileWriteError(file, "it is not a regular file");
  if (target.exists) RefuseReadOnly(file, target.info.st_mode);
  // The owner reads back what was written: a file of ours they could not read would
  // leave the saver on its defaults.
  mode_t mode = target.exists ? target.info.st_mode & 07777 : NewFileMode();
  if (target.exists && target.info.st_uid == geteuid()) mode |= S_IRUSR;
  const fs::path folder = target.path.has_parent_path() ? target.path.parent_path() : fs::path(".");
  const std::string prefix = target.path.filename().string() + kTemporaryMark;

  // Held from here on: a folder put at its place after the checks above, by a user
  // who may write in the folder above it, is not the one written in.
  HeldFolder held{open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (held.fd < 0) throw FileWriteError(file, SystemReason(errno));
  const struct stat heldInfo = RefuseOthersHeldFolder(file, folder, held.fd);

  // A live writer holds its lock until it has renamed its file: age does not matter.
  RemoveLeftoverFiles(
      folder, [&](const std::string& name) { return IsTemporaryOf(name, prefix); },
      std::chrono::seconds(0));
  Temporary temporary = CreateTemporary(file, folder, held.fd, heldInfo, prefix);
  auto fail = [&](int failure) {
    unlinkat(held.fd, temporary.name.c_str(), 0);
    close(temporary.fd);
    throw FileWriteError(file, SystemReason(failure));
  };
  if (WriteAll(temporary.fd, contents) < 0) fail(errno);
  if (fsync(temporary.fd) != 0) fail(errno);
  // The group (and the owner, where the process may give it) stay as they were, so
  // the people the file was shared with still share it. A group the user may not give
  // (a file root left them) gets no permissions: no other group gains by the write.
  if (target.exists && fchown(temporary.fd, target.info.st_uid, target.info.st_gid) != 0 &&
      fchown(temporary.fd, static_cast<uid_t>(-1), target.info.st_gid) != 0)
    mode &= ~static_cast<mode_t>(S_IRWXG);
  if (unchanged && !unchanged()) {
    unlinkat(held.fd, temporary.name.c_str(), 0);
    close(temporary.fd);
    throw FileChangedError(file);
  }
  if (renameat(held.fd, temporary.name.c_str(), held.fd, target.path.filename().c_str()) != 0)
    fail(errno);
  // The mode comes after the rename, so that a temporary file killed with us at any
  // point stays private (mode 0600), as the cleanup of leftovers requires. Killed
  // just here, the file keeps the new contents, only readable by its owner alone.
  fchmod(temporary.fd, mode);
  // The lock goes with the close, after the rename: the name is gone by then.
  close(temporary.fd);
  // The rename itself reaches the disk with the folder. The new file is in place
  // whatever this says, so a failure here is not a failed write.
  fsync(held.fd);
}

#endif

}  // namespace vortex

#endif
