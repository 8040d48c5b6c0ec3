// Puts a canvas on an X window, scaled as a WindowPlacement says, sending only the
// window pixels that show the canvas rectangles it is given (the canvas marks the
// pixels its drawing changed, see Canvas::Dirty).
//
// - Its own connection to the display (XOpenDisplay(nullptr)): the shared-memory
//   completion events and the errors it waits for are its own.
// - MIT-SHM when the server has it and can attach our memory; plain XPutImage else
//   (a remote display). The pixels go through a ring buffer of at most bufferBytes
//   (never more than the picture needs): no round trip per update, a put waits for
//   the server only when the ring comes round to pixels it may still be reading.
// - A whole present fills the margins (the window outside the picture) with the
//   background colour on the server side; only picture pixels are ever sent.
// - Pixels are 0x00RRGGBB; windows of other visuals get them converted.
// - A window that goes away (BadWindow, BadDrawable) ends presenting without ending
//   the process: WindowGone() tells, up to 16 presents late (the connection is read
//   that seldom; Finish reads it at once). So does a display that cannot be opened.
// - Place allocates; Present allocates nothing once the canvas has its size.
// Compiles without the X11 headers.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "canvas/canvas.h"
#include "platform/present_stats.h"
#include "platform/screen_fit.h"

namespace vortex {

using X11WindowId = unsigned long;  // Xlib's Window

struct X11PresenterOptions {
  // The rain changes at most about 80 kB of a 4K screen a frame: 1 MiB holds a dozen
  // frames, so the ring waits only on a whole repaint, and the memory stays flat (a
  // 4K picture alone would be 25 MB).
  std::size_t bufferBytes = 1u << 20;
  bool sharedMemory = true;  // false sends every image through the connection
};

class X11Presenter {
 public:
  explicit X11Presenter(X11WindowId window, X11PresenterOptions options = {});
  ~X11Presenter();
  X11Presenter(const X11Presenter&) = delete;
  X11Presenter& operator=(const X11Presenter&) = delete;

  // The window's size and where the canvas picture lies in it.
  void Place(const WindowPlacement& place, int windowWidth, int windowHeight);
  // Queues the window pixels of `canvasRects`, or with `whole` all of the picture and
  // the margins in `background`. Returns at once: they go to the server at the next
  // Flush (or when the connection's buffer fills), and it draws them later.
  void Present(const Canvas& canvas, const std::vector<PixelRect>& canvasRects, bool whole,
               Color background);
  // Sends what the presents since the last flush queued.
  void Flush();
  // Waits until the server has drawn everything presented so far.
  void Finish();

  bool WindowGone() const;
  bool SharedMemory() const;
  const PresentCounters& Counters() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vortex
