// What every Linux desktop backend (SDL on X11, Wayland) shares beyond the desktop
// layer, none of it a toolkit call: the clocks, the end of the process on a signal or
// a failure, the cursor counter, the second-copy lock, the settings file's place and
// the settings dialog loaded from its module.
//
// - SIGINT, SIGTERM and SIGHUP, once caught, end the process at the next check with
//   the cursor restored, dying of that signal; a run that does not reach the check
//   within half a second (the display has stopped answering) dies of it there.
//   Hosted, the handler ends the process at once, quietly.
// - The cursor counter has ShowCursor's meaning; the toolkit shows its pointer while
//   the count is 0 or more.
// - Another copy is detected by a lock held for the life of the process, else, where
//   no lock can be had, among the processes; this copy then ends at once.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/desktop/desktop_platform.h"
#include "platform/posix/instance_lock.h"

namespace vortex {

class PosixPlatform : public DesktopPlatform {
 public:
  // `settingsFile` is where the settings file is, as the program found it at its start.
  explicit PosixPlatform(std::filesystem::path settingsFile)
      : settingsFile_(std::move(settingsFile)) {}

  int ShowCursor(bool show) override;
  bool PrevInstance() override;
  float Timer() override;
  std::filesystem::path SettingsFile() const override;
  void ShowSetupForm(SetupForm& form) override;

 protected:
  void EndProcessNow(int status) override;
  double Now() override;
  // Returns early on a signal, which then ends the process.
  void SleepUntil(double seconds) override;

  // Shows or hides the toolkit's pointer; called whenever the counter may have
  // changed sides, and when the process ends.
  virtual void ApplyCursor(bool shown) = 0;
  bool CursorShown() const { return cursorCount_ >= 0; }
  // From now on SIGINT, SIGTERM and SIGHUP end the process at CheckSignal.
  void CatchSignals();
  void CheckSignal();
  // A signal from the host that started us is the end it expects, at once and with
  // no words about it: the handler itself ends the process, with nothing of ours to
  // restore, so a display that has stopped answering cannot hold it up.
  void EndSignalsQuietly();
  // Ends a run that cannot go on: cursor shown again, one line, `status`.
  [[noreturn]] void Fail(const std::string& message, int status);

 private:
  void RestoreCursorCount();

  std::filesystem::path settingsFile_;
  int cursorCount_ = 0;
  bool quietSignals_ = false;
  std::optional<bool> otherCopy_;
  InstanceLock instanceLock_;  // held until the process ends
};

}  // namespace vortex
