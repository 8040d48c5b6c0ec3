// The Windows platform: raw Win32 windows drawn with GDI, the settings dialog in Win32
// controls. What it shares with the SDL backend (monitors, pacing, other monitors'
// rains, the pointer) is DesktopPlatform.
//
// - The display is set up on first use, so configure and preview mode never touch it.
// - Saver windows are tool windows (no taskbar button, not in Alt+Tab) on every
//   monitor; the manifest makes the process per-monitor DPI aware, so they work in
//   real pixels. Losing the foreground to another program ends the run as input
//   does; a change of display settings refits every window.
// - SetTopmost, ShowCursor and FindWindowByTitle are the user32 calls themselves;
//   another copy is detected by a named mutex that already exists.
// - The display switched off (GUID_CONSOLE_DISPLAY_STATE; GUID_MONITOR_POWER_ON on
//   Vista and 7, which lack it) or the session locked or disconnected (WTS
//   notifications): the run sleeps until it can be seen again. A notification that
//   cannot be registered is said once on stderr, and the run goes on without it.
// - A closed window ends the run with the cursor restored, one line on stderr and
//   status 1. A .scr is a GUI process: it has no console, so no Ctrl+C reaches it.
// Compiles without windows.h: the backend's state lives in the .cpp.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/desktop/desktop_platform.h"

namespace vortex {

struct Win32Backend;
class Win32Window;

class Win32Platform final : public DesktopPlatform {
 public:
  Win32Platform();
  ~Win32Platform() override;

  int ShowCursor(bool show) override;
  bool FindWindowByTitle(const std::string& title) override;
  bool PrevInstance() override;
  float Timer() override;
  std::filesystem::path SettingsFile() const override;
  void ShowSetupForm(SetupForm& form) override;
  // The window the desktop's "/c:HWND" names: the dialog belongs to it.
  void SetDialogOwner(std::uintptr_t owner) { dialogOwner_ = owner; }

 protected:
  void EndProcessNow(int status) override;
  void OpenToolkit() override;
  std::vector<DesktopRect> ReadMonitors() override;
  std::unique_ptr<NativeWindow> CreateNativeWindow(const std::string& title) override;
  int PollEvents() override;
  void WaitForEvents(int milliseconds) override;
  double Now() override;
  void SleepUntil(double seconds) override;
  bool PointerPosition(int& x, int& y) override;

 private:
  friend class Win32Window;
  // A window message of one of our windows; the result of the window procedure.
  std::intptr_t Handle(Win32Window& window, unsigned message, std::uintptr_t wParam,
                       std::intptr_t lParam);
  // Ends a run that cannot go on: cursor shown again, one line, `status`.
  [[noreturn]] void Fail(const std::string& message, unsigned status);

  std::unique_ptr<Win32Backend> backend_;
  std::uintptr_t dialogOwner_ = 0;
};

}  // namespace vortex
