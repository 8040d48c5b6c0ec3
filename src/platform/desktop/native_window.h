// The toolkit's side of a window on a real desktop: what the SDL and Win32 backends
// implement, and nothing else. DesktopPlatform decides where each window goes and
// when it is presented; a native window only carries that out.
#pragma once

#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "platform/screen_fit.h"

namespace vortex {

// A rectangle of the desktop, in physical pixels; monitors left of or above the
// primary have negative origins.
struct DesktopRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const DesktopRect&, const DesktopRect&) = default;
};

class NativeWindow {
 public:
  virtual ~NativeWindow() = default;
  virtual void SetBounds(const DesktopRect& bounds) = 0;
  // Mapped and above every other window; with the keyboard focus when `focus`.
  virtual void Show(bool focus) = 0;
  // Above every other window, without moving or sizing it. A failure is ignored.
  virtual void SetTopmost() = 0;
  virtual void SetTitle(const std::string& title) = 0;
  // Puts the canvas on screen as `place` lays it into the window: the canvas
  // rectangles `rects`, or, when `whole`, all of the canvas and the margins around it
  // in `background`.
  virtual void Present(const Canvas& canvas, const WindowPlacement& place,
                       const std::vector<PixelRect>& rects, bool whole, Color background) = 0;
  // Sends what the presents since the last call left queued: the shared layer calls it
  // once per wake-up, so several presents cost one trip to the display. A toolkit that
  // sends at once has nothing to do.
  virtual void Flush() {}
  // Frees what presenting keeps (surfaces, shared memory); the next Present may
  // allocate again.
  virtual void ReleasePixels() = 0;
};

}  // namespace vortex
