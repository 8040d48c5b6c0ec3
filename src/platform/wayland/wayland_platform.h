// The Linux run platform on a Wayland session: a surface on each output drawn from
// shared memory (see WaylandSurface), no GPU needed. What it shares with the SDL
// backend (signals, clocks, the lock, the settings dialog) is PosixPlatform.
//
// - The compositor's connection opens on first use, so configure mode needs none.
// - Outputs are the monitors, in the order the compositor announced them, the first
//   being the primary, laid side by side in real pixels; outputs that come or go are
//   applied at the next safe moment.
// - Layer shell where the compositor offers it (VORTEX_WAYLAND_SHELL=xdg: never), else
//   xdg-shell fullscreen toplevels.
// - Input: a key pressed while one of our surfaces has the keyboard (keys already
//   down when it got it do not count); the pointer's motion in real pixels. The
//   pointer is hidden over our surfaces while the cursor counter is below 0.
// - A surface the compositor closes ends the process quietly (status 0), unless its
//   output went away; a lost connection ends it with one line and status 1.
// - No window search: Wayland shows no client another's windows; the lock decides
//   (where no lock can be had, the processes).
// Compiles without the Wayland headers: the backend's state lives in the .cpp.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/posix/posix_platform.h"

namespace vortex {

struct WaylandBackend;

class WaylandPlatform final : public PosixPlatform {
 public:
  explicit WaylandPlatform(std::filesystem::path settingsFile);
  ~WaylandPlatform() override;

  bool FindWindowByTitle(const std::string& title) override;

 protected:
  void OpenToolkit() override;
  std::vector<DesktopRect> ReadMonitors() override;
  std::unique_ptr<NativeWindow> CreateNativeWindow(const std::string& title) override;
  int PollEvents() override;
  void WaitForEvents(int milliseconds) override;
  bool PointerPosition(int& x, int& y) override;
  PresentCounters PresentTotals() const override;
  void ApplyCursor(bool shown) override;

 private:
  void ReadEvents(int milliseconds);
  void EndIfClosed();

  std::unique_ptr<WaylandBackend> backend_;
};

}  // namespace vortex
