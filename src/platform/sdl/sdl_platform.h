// The Linux run platform: SDL2 windows on the X display, the settings dialog in FLTK.
//
// - The display opens on first use (screen size, a window, an event yield), so
//   configure and preview mode never need one. Opening it reads the settings file
//   once to choose the logical screen (DisplayModeFor) that the forms see; the
//   windows scale it to the physical screen, centred, margins black.
// - Drawing is paced: every canvas operation costs kSecondsPerDrawOperation of a
//   virtual clock; each 1/60 s of it the dirty rectangles go to the screen, pending
//   key and mouse events run and the process sleeps until real time catches up.
// - Another copy is detected by a lock file held for the life of the process; the
//   window search asks the X server for its top-level windows.
// - SIGINT, SIGTERM, SIGHUP, a closed window or a lost display end the run with the
//   cursor restored, one line on stderr and a non-zero status.
// - VORTEX_STATS=1 prints the rain's steps per second to stderr once a second.
// Compiles without SDL.h: the backend's state lives in the .cpp.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace vortex {

struct SdlBackend;

class SdlPlatform final : public Platform {
 public:
  SdlPlatform();
  ~SdlPlatform() override;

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

 protected:
  void EndProcessNow(int status) override;

 private:
  std::unique_ptr<SdlBackend> backend_;
};

}  // namespace vortex
