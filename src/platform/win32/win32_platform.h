// The Windows platform: raw Win32 windows drawn with GDI, the settings dialog in Win32
// controls.
//
// - The display is set up on first use (screen size, a window, an event yield), so
//   configure and preview mode never touch it. Setting it up reads the settings file
//   once to choose the logical screen (DisplayModeFor) that the forms see; the windows
//   scale it to the physical screen, centred, margins black.
// - Drawing is paced: every canvas operation costs kSecondsPerDrawOperation of a
//   virtual clock; each 1/60 s of it the dirty rectangles go to the screen, pending
//   key and mouse messages run and the process sleeps until real time catches up.
// - SetTopmost, ShowCursor and FindWindowByTitle are the user32 calls themselves;
//   another copy is detected by a named mutex that already exists.
// - A closed window ends the run with the cursor restored, one line on stderr and
//   status 1. A .scr is a GUI process: it has no console, so no Ctrl+C reaches it.
// Compiles without windows.h: the backend's state lives in the .cpp.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/platform.h"

namespace vortex {

struct Win32Backend;

class Win32Platform final : public Platform {
 public:
  Win32Platform();
  ~Win32Platform() override;

  int ScreenWidthPixels() const override;
  int ScreenHeightPixels() const override;
  std::unique_ptr<Window> CreateWindow(const WindowStyle& style, InputHandler* handler) override;
  int ShowCursor(bool show) override;
  bool FindWindowByTitle(const std::string& title) override;
  bool PrevInstance() override;
  double Rnd() override;
  void Randomize(double seed) override;
  float Timer() override;
  void DoEvents() override;
  std::filesystem::path SettingsFile() const override;
  void ShowSetupForm(SetupForm& form) override;
  // The window the desktop's "/c:HWND" names: the dialog belongs to it.
  void SetDialogOwner(std::uintptr_t owner) { dialogOwner_ = owner; }

 protected:
  void EndProcessNow(int status) override;

 private:
  std::unique_ptr<Win32Backend> backend_;
  std::uintptr_t dialogOwner_ = 0;
};

}  // namespace vortex
