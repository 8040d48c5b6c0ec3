// The Linux run platform: SDL2 windows on the X display, pixels through the X
// server's shared memory, the settings dialog in FLTK. What it shares with the Win32
// backend (monitors, pacing, other monitors' rains, the pointer) is DesktopPlatform.
//
// - The display opens on first use, so configure and preview mode never need one.
// - Another copy is detected by a lock held for the life of the process; the window
//   search asks the X server for its top-level windows.
// - Hosted mode adopts a window of a screen-saver daemon: its resizes refit, its
//   exposures repaint, its destruction ends the process quietly.
// - SIGINT, SIGTERM and SIGHUP end the process with the cursor restored, dying of
//   that signal; a closed window or a lost display end it with one line on stderr
//   and status 1.
// Compiles without SDL.h: the backend's state lives in the .cpp.
#pragma once

#include <memory>

#include "platform/desktop/desktop_platform.h"

namespace vortex {

struct SdlBackend;

class SdlPlatform final : public DesktopPlatform {
 public:
  SdlPlatform();
  ~SdlPlatform() override;

  int ShowCursor(bool show) override;
  bool FindWindowByTitle(const std::string& title) override;
  bool PrevInstance() override;
  float Timer() override;
  std::filesystem::path SettingsFile() const override;
  void ShowSetupForm(SetupForm& form) override;

 protected:
  void EndProcessNow(int status) override;
  void OpenToolkit() override;
  std::vector<DesktopRect> ReadMonitors() override;
  std::unique_ptr<NativeWindow> CreateNativeWindow(const std::string& title) override;
  std::unique_ptr<NativeWindow> AdoptNativeWindow(unsigned long nativeId, int& width,
                                                  int& height) override;
  int PollEvents() override;
  void WaitForEvents(int milliseconds) override;
  double Now() override;
  void SleepUntil(double seconds) override;
  bool PointerPosition(int& x, int& y) override;
  PresentCounters PresentTotals() const override;

 private:
  void Dispatch(const void* event);
  void CheckSignal();
  // Ends a run that cannot go on: cursor shown again, one line, `status`.
  [[noreturn]] void Fail(const std::string& message, int status);

  std::unique_ptr<SdlBackend> backend_;
};

}  // namespace vortex
