#include "platform/posix/posix_platform.h"

#include <time.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "main/embedded_assets.h"
#include "platform/posix/dialog_loader.h"
#include "settings/settings_file.h"

namespace vortex {
namespace {

// The one piece of state outside the platform object: a signal handler can reach
// nothing else.
volatile std::sig_atomic_t gSignal = 0;

void OnSignal(int number) { gSignal = number; }

}  // namespace

void PosixPlatform::CatchSignals() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaction(number, &action, nullptr);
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
// yet for the search to find. Where no lock can be had, another copy may be running
// and the window search decides, as it always has on Windows.
bool PosixPlatform::PrevInstance() {
  if (otherCopy_) return *otherCopy_;
  const LockOutcome outcome = instanceLock_.Take(LockFolders(), LockName());
  if (outcome == LockOutcome::HeldElsewhere) EndProcess(0);
  otherCopy_ = outcome == LockOutcome::Unavailable;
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

std::filesystem::path PosixPlatform::SettingsFile() const { return DefaultSettingsFile(); }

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
