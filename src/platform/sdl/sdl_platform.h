// The Linux run platform on X11: SDL2 windows on the X display, pixels through the X
// server's shared memory. What it shares with the Win32 backend (monitors, pacing,
// other monitors' rains, the pointer) is DesktopPlatform; what it shares with the
// Wayland backend (signals, clocks, the lock, the settings dialog) is PosixPlatform.
//
// - The display opens on first use, so configure and preview mode never need one.
// - The window search asks the X server for its top-level windows.
// - Hosted mode adopts a window of a screen-saver daemon: its resizes refit, its
//   exposures repaint, its destruction ends the process quietly.
// - A run sleeps while DPMS has the monitors in standby, suspend or off, asked once
//   a second (the X server sends no word of it).
// - A closed window or a lost display end the process with one line on stderr and
//   status 1.
// Compiles without SDL.h: the backend's state lives in the .cpp.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/posix/posix_platform.h"

namespace vortex {

struct SdlBackend;

class SdlPlatform final : public PosixPlatform {
 public:
  explicit SdlPlatform(std::filesystem::path settingsFile);
  ~SdlPlatform() override;

  bool FindWindowByTitle(const std::string& title) override;

 protected:
  void OpenToolkit() override;
  std::vector<DesktopRect> ReadMonitors() override;
  std::unique_ptr<NativeWindow> CreateNativeWindow(const std::string& title) override;
  std::unique_ptr<NativeWindow> AdoptNativeWindow(unsigned long nativeId, int& width,
                                                  int& height) override;
  int PollEvents() override;
  void WaitForEvents(int milliseconds) override;
  bool PointerPosition(int& x, int& y) override;
  PresentCounters PresentTotals() const override;
  bool PollDisplayVisible() override;
  void ApplyCursor(bool shown) override;

 private:
  void Dispatch(const void* event);

  std::unique_ptr<SdlBackend> backend_;
};

}  // namespace vortex
