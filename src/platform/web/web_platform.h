// The browser backend: the page's one canvas is the only monitor, every window of
// the run is a rectangle of it, and the core's blocking loop runs on the browser's
// event loop through Asyncify (a sleep or a wait for input suspends the module and
// resumes it from a requestAnimationFrame or an event).
//
// The page hands each module instance an object, Module.vortexPage, that owns the
// canvas and the input; web/vortex-page.js writes it and states what it holds.
//
// - The canvas is fitted to the browser window in whole device pixels by the page;
//   a change of size is read at the next safe moment, as a monitor change is.
// - Frames: a paced window sleeps until requestAnimationFrame brings the time its
//   virtual clock asks for, so frames go to the screen with the browser's own.
// - Only the changed rectangles are copied into the canvas (putImageData's dirty
//   rectangle over a view of the module's memory: no copy of the whole window).
// - Keys arrive as Windows virtual-key codes (KeyboardEvent.keyCode is that code);
//   pointer positions in device pixels of the canvas.
// - Ending the process tells the page and then never resumes: the page drops the
//   instance. The page can stop an instance (the preview, when a run starts) the
//   same way, at its next wait.
// - No second copy, no window search, no dialog: the page is the only window, and
//   the page's own panel edits the settings. The settings file is in the module's
//   memory file system, filled and read back by the page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/desktop_platform.h"

namespace vortex {

class WebPlatform final : public DesktopPlatform {
 public:
  int ShowCursor(bool show) override;
  bool FindWindowByTitle(const std::string& title) override;
  bool PrevInstance() override;
  float Timer() override;
  std::filesystem::path SettingsFile() const override;
  void ShowSetupForm(SetupForm& form) override;

  // Shows `canvas` alone, unscaled: the page's canvas takes its size.
  static void ShowPicture(const Canvas& canvas);

 protected:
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
  void EndProcessNow(int status) override;

 private:
  int cursorCount_ = 0;
  NativeWindow* adopted_ = nullptr;  // the preview's canvas, when hosted
};

}  // namespace vortex
