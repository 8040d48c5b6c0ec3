#include "platform/posix/posix_platform.h"

#include <time.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "canvas/assets/embedded_assets.h"
#include "platform/posix/dialog_loader.h"
#include "platform/posix/other_copy.h"

namespace vortex {
namespace {

// The state outside the platform object: a signal handler can reach nothing else.
volatile std::sig_atomic_t gSignal = 0;
volatile std::sig_atomic_t gEndAtOnce = 0;
timer_t gGraceTimer{};  // made before any signal is caught: the handler only arms it

// How long a run has to reach CheckSignal after a signal, where it restores the
// cursor. Only a display that has stopped answering keeps it longer (Xlib waits on
// it, deaf to the signal), and then the cursor is the stalled server's, beyond
// restoring. Long enough for a busy machine, short enough to be an end at once.
constexpr long kSignalGraceNanoseconds = 500'000'000;

// Dies of the signal here and now: the usual end by that signal.
void EndBySignal(int number) {
  signal(number, SIG_DFL);
  raise(number);
}

void OnGraceOver(int) {
  static const char kWords[] = "vortex: ended by signal, the display not answering\n";
  [[maybe_unused]] const ssize_t wrote = write(STDERR_FILENO, kWords, sizeof kWords - 1);
  EndBySignal(gSignal);
}

void OnSignal(int number) {
  if (gEndAtOnce) return EndBySignal(number);
  if (gSignal != 0) return;
  gSignal = number;
  const itimerspec grace{{0, 0}, {0, kSignalGraceNanoseconds}};
  timer_settime(gGraceTimer, 0, &grace, nullptr);
}

}  // namespace

void PosixPlatform::CatchSignals() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnGraceOver;
  sigaction(SIGALRM, &action, nullptr);
  sigevent grace{};
  grace.sigev_notify = SIGEV_SIGNAL;
  grace.sigev_signo = SIGALRM;
  timer_create(CLOCK_MONOTONIC, &grace, &gGraceTimer);
  action.sa_handler = OnSignal;
  for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaction(number, &action, nullptr);
}

void PosixPlatform::EndSignalsQuietly() {
  quietSignals_ = true;
  gEndAtOnce = 1;
}

void PosixPlatform::CheckSignal() {
  const int number = gSignal;
  if (number == 0) return;
  RestoreCursorCount();
  if (!quietSignals_)
    std::fprintf(stderr, "vortex: ended by signal %d (%s)\n", number, strsignal(number));
  std::fflush(nullptr);
  std::signal(number, SIG_DFL);
  std::raise(number);
  std::_Exit(128 + number);
}

void PosixPlatform::Fail(const std::string& message, int status) {
  RestoreCursorCount();
  std::fprintf(stderr, "vortex: %s\n", message.c_str());
  std::fflush(nullptr);
  std::_Exit(status);
}

void PosixPlatform::RestoreCursorCount() {
  while (cursorCount_ < 0) ++cursorCount_;
  ApplyCursor(true);
}

int PosixPlatform::ShowCursor(bool show) {
  cursorCount_ += show ? 1 : -1;
  ApplyCursor(CursorShown());
  return cursorCount_;
}

double PosixPlatform::Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void PosixPlatform::SleepUntil(double seconds) {
  timespec until{};
  until.tv_sec = static_cast<time_t>(seconds);
  until.tv_nsec = static_cast<long>((seconds - static_cast<double>(until.tv_sec)) * 1e9);
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
  CheckSignal();
}

// The first call takes the lock and keeps it; the kernel drops it when the process
// ends, however it ends. A lock that another copy holds decides at once, before the
// window search: that copy may have started at the same moment and have no window
// yet for the search to find. Where no lock can be had, the processes decide: an
// untitled window alone says nothing on a desktop full of them. Either way this copy
// ends here, so the window search is never needed.
bool PosixPlatform::PrevInstance() {
  if (otherCopy_) return *otherCopy_;
  const std::string name = LockName();
  const LockOutcome outcome = instanceLock_.Take(LockFolders(), name);
  if (outcome == LockOutcome::HeldElsewhere) EndProcess(0);
  if (outcome == LockOutcome::Unavailable) {
    if (const std::optional<pid_t> other = OlderCopyOnDisplay(name)) {
      std::fprintf(stderr,
                   "vortex: another copy (process %d) runs the saver on this display; with no "
                   "private folder for the lock (/run/user/%u or ~/.cache/vortex) it was told "
                   "by its process, and this copy ends\n",
                   static_cast<int>(*other), static_cast<unsigned>(geteuid()));
      EndProcess(0);
    }
  }
  otherCopy_ = false;
  return *otherCopy_;
}

float PosixPlatform::Timer() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
                         static_cast<double>(now.tv_nsec) * 1e-9;
  return static_cast<float>(seconds);
}

std::filesystem::path PosixPlatform::SettingsFile() const { return settingsFile_; }

void PosixPlatform::ShowSetupForm(SetupForm& form) {
  // The dialog's toolkit speaks X11 only; on a Wayland session Xwayland gives it that.
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::fputs(wayland != nullptr && *wayland != '\0'
                   ? "vortex: the settings dialog needs Xwayland: this Wayland session has no "
                     "X display\n"
                   : "vortex: the settings dialog needs an X display, and DISPLAY is not set\n",
               stderr);
    EndProcessNow(1);
  }
  std::string error;
  if (!RunLoadedSetupDialog(form, EmbeddedDialogBackground(), error)) {
    std::fprintf(stderr, "vortex: the settings dialog cannot be opened: %s\n", error.c_str());
    EndProcessNow(1);
  }
}

void PosixPlatform::EndProcessNow(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace vortex
