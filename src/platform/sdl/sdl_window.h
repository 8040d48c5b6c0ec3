// One SDL window on the X display, created or adopted from another program, whose
// pixels go to the X server through an X11Presenter (SDL's own window surface would
// wait for the server at every update). Compiles without SDL.h.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/native_window.h"
#include "platform/present_stats.h"

struct SDL_Window;

namespace vortex {

class X11Presenter;
class SdlWindow;

// The windows that exist, and what the ones gone had cost to present.
struct SdlWindowList {
  std::vector<SdlWindow*> live;
  PresentCounters retired;
};

class SdlWindow final : public NativeWindow {
 public:
  // Takes `window`; a foreign one (adopted) is never moved, shown or retitled. It is
  // in `list` while it lives.
  SdlWindow(SDL_Window* window, bool foreign, SdlWindowList& list);
  ~SdlWindow() override;

  void SetBounds(const DesktopRect& bounds) override;
  void Show(bool focus) override;
  void SetTopmost() override;
  void SetTitle(const std::string& title) override;
  void Present(const Canvas& canvas, const WindowPlacement& place,
               const std::vector<PixelRect>& rects, bool whole, Color background) override;
  void Flush() override;
  void ReleasePixels() override;

  // Where a pointer position that SDL reports in this window lies on the desktop.
  // False for a position SDL made up: leaving a window, SDL reports the pointer at
  // the window's edge, wherever it went.
  bool OnDesktop(int windowX, int windowY, int& x, int& y) const;

  unsigned int Id() const;
  // Where the pointer is on the desktop now, asked of the X server (SDL's own answer
  // may be one it remembered).
  bool PointerPosition(int& x, int& y) const;
  unsigned long XWindow() const { return xWindow_; }
  // SDL's connection to the X display (an Xlib Display*), null when not on X.
  void* XDisplay() const { return xDisplay_; }
  bool Foreign() const { return foreign_; }
  // The X window went away under the presenter (a host destroyed it).
  bool Gone() const;
  // What presenting has cost so far, for VORTEX_STATS.
  PresentCounters Counters() const;

 private:
  SDL_Window* window_;
  bool foreign_;
  SdlWindowList& list_;
  unsigned long xWindow_ = 0;
  void* xDisplay_ = nullptr;  // SDL's connection
  DesktopRect bounds_;
  std::unique_ptr<X11Presenter> presenter_;
};

}  // namespace vortex
