#include "render/output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "core/failure_reason.h"
#include "core/leftover_files.h"
#include "core/atomic_replace.h"
#include "core/followed_link.h"

namespace vortex {
namespace {

// A mark no one else's file has, so that the cleanup takes only what a renderer made.
constexpr const char* kPartialMark = ".vortex-render-";
constexpr std::size_t kRandomPart = 6;
// A live writer locks its partial file and writes it all the time; an unlocked one
// this old is the leftover of a renderer killed outright.
constexpr std::chrono::seconds kLeftoverAge(600);

// ".NAME.vortex-render-XXXXXX", of any NAME.
bool IsPartialName(const std::string& name) {
  const std::size_t mark = name.rfind(kPartialMark);
  return name.size() > 1 && name[0] == '.' && mark != std::string::npos && mark > 1 &&
         name.size() == mark + std::strlen(kPartialMark) + kRandomPart;
}

// The partial file being written, for the signal handler: all it can reach.
char gPartial[PATH_MAX];
volatile std::sig_atomic_t gPartialSet = 0;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemovePartialAndEnd(int number) {
  if (gPartialSet) unlink(gPartial);
  signal(number, SIG_DFL);
  raise(number);  // delivered as the handler returns: the usual end by that signal
}

// A signal the caller ignores (nohup) stays ignored.
void CatchEndingSignals() {
  for (int number : kEndingSignals) {
    struct sigaction previous {};
    sigaction(number, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN || previous.sa_handler == RemovePartialAndEnd) continue;
    struct sigaction action {};
    action.sa_handler = RemovePartialAndEnd;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
  }
}

unsigned int NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputFile::OutputFile(const std::string& file) : file_(file) {
  if (file == "-") {
    fd_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) Fail(SystemReason(errno));
    return;
  }
  FollowedLink target;
  try {
    target = FollowUsersLinks(file);
  } catch (const FileWriteError& refused) {
    Fail(refused.Reason());
  }
  // A device, FIFO or socket is someone's way in or out, never a picture: writing
  // into /dev/sda through a planted link would destroy a disk. Only a regular file
  // is replaced, in its own folder.
  if (target.exists && S_ISDIR(target.info.st_mode)) Fail(SystemReason(EISDIR));
  // The kernel's links (/dev/stdout into a pipe) name no path: what they lead to tells.
  struct stat followed {};
  const bool linkedElsewhere =
      target.linked && !target.exists && stat(file.c_str(), &followed) == 0;
  if ((target.exists && !S_ISREG(target.info.st_mode)) ||
      (linkedElsewhere && !S_ISREG(followed.st_mode)))
    Fail(target.linked ? "it is a link to something that is not a file"
                       : "it is not a regular file");
  final_ = target.path.string();
  const std::string folder =
      target.path.has_parent_path() ? target.path.parent_path().string() : ".";
  // Never more than a picture needs: no set-id bits carried over.
  OpenTemporary(folder, target.exists ? target.info.st_mode & 0777 : NewFileMode());
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) close(fd_);
  if (!committed_ && !temporary_.empty()) {
    unlink(temporary_.c_str());
    gPartialSet = 0;
  }
}

void OutputFile::OpenTemporary(const std::string& folder, unsigned int mode) {
  RemoveLeftoverFiles(folder, IsPartialName, kLeftoverAge);
  mode_ = mode;
  const std::string name = std::filesystem::path(final_).filename().string();
  std::string temporary = folder + "/." + name + kPartialMark + "XXXXXX";
  if (temporary.size() >= sizeof gPartial) Fail(SystemReason(ENAMETOOLONG));
  CatchEndingSignals();
  // A signal between the file's creation and the handler's knowing of it would leave
  // the file behind: none is taken until both are done.
  sigset_t ending, previous;
  sigemptyset(&ending);
  for (int number : kEndingSignals) sigaddset(&ending, number);
  sigprocmask(SIG_BLOCK, &ending, &previous);
  fd_ = mkostemp(temporary.data(), O_CLOEXEC);
  const int error = errno;
  if (fd_ >= 0) {
    std::memcpy(gPartial, temporary.c_str(), temporary.size() + 1);
    gPartialSet = 1;
    temporary_ = temporary;
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (fd_ < 0) Fail(SystemReason(error));
  // Held until the file is renamed or removed: a live writer's file is no leftover.
  flock(fd_, LOCK_EX | LOCK_NB);
}

int OutputFile::TakeDescriptor() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void OutputFile::Commit() {
  if (fd_ >= 0) {
    const int fd = TakeDescriptor();
    if (close(fd) != 0) Fail(SystemReason(errno));
  }
  if (!temporary_.empty()) {
    // mkostemp made it private; it gets the replaced file's mode, or a new file's.
    if (chmod(temporary_.c_str(), mode_) != 0) Fail(SystemReason(errno));
    if (rename(temporary_.c_str(), final_.c_str()) != 0) Fail(SystemReason(errno));
    gPartialSet = 0;
  }
  committed_ = true;
}

void OutputFile::Fail(const std::string& reason) const {
  throw std::runtime_error("cannot write " + (file_ == "-" ? "standard output" : file_) + ": " +
                           reason);
}

}  // namespace vortex
