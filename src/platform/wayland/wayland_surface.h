// One run window on Wayland: a surface covering a whole output, on the overlay layer
// (layer shell) or as a fullscreen toplevel (xdg-shell), drawn in the output's real
// pixels from a few shared-memory buffers. The window's own rectangle sits in it
// where DesktopPlatform placed it; the rest of the output is black.
//
// - Mapped on Show; the first picture goes up once the compositor has configured the
//   surface. A window moved to another output is mapped there anew.
// - Scale: where the compositor offers the viewporter, a buffer of the output's real
//   pixels stretched over the surface (the scale the fractional-scale protocol
//   prefers, else the output's mode over its logical size); without it, the output's
//   integer scale as the buffer scale. Sizes are bounded (see surface_size.h): one
//   line says when an output is drawn smaller than it is.
// - Presents are held while the compositor has not shown the last one (frame
//   callbacks): an output that is off or hidden costs no drawing; what changed in the
//   meantime goes up at the next frame, only the changed rectangles damaged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/desktop/native_window.h"
#include "platform/present_stats.h"
#include "platform/scaled_copy.h"
#include "platform/wayland/pointer_track.h"
#include "platform/wayland/shm_buffers.h"
#include "platform/wayland/wayland_display.h"

struct wl_callback;
struct wl_surface;
struct wp_viewport;
struct wp_fractional_scale_v1;
struct xdg_surface;
struct xdg_toplevel;
struct zwlr_layer_surface_v1;

namespace vortex {

class WaylandSurface final : public NativeWindow {
 public:
  explicit WaylandSurface(WaylandDisplay& display);
  ~WaylandSurface() override;
  WaylandSurface(const WaylandSurface&) = delete;
  WaylandSurface& operator=(const WaylandSurface&) = delete;

  void SetBounds(const DesktopRect& bounds) override;
  void Show(bool focus) override;
  // On the overlay layer or fullscreen, the surface is above every window already.
  void SetTopmost() override {}
  void SetTitle(const std::string& title) override;
  void Present(const Canvas& canvas, const WindowPlacement& place,
               const std::vector<PixelRect>& rects, bool whole, Color background) override;
  void ReleasePixels() override;

  bool Shows(const wl_surface* surface) const { return surface != nullptr && surface == surface_; }
  // Where surface-local coordinates (what the compositor reports) lie: in the
  // compositor's layout and on the desktop, in real pixels.
  PointerSample PointerSampleAt(double surfaceX, double surfaceY) const;
  // The output it is on went away (or it is on none).
  bool OutputGone() const { return output_ == nullptr || output_->gone; }
  const PresentCounters& Counters() const { return counters_; }

 private:
  void Map();
  void Unmap();
  void Configure(std::int64_t width, std::int64_t height);
  void ApplySize();
  void Flush();
  void DrawWindowRect(ShmBuffer& buffer, const PixelRect& windowRect) const;
  PixelRect InBuffer(const PixelRect& windowRect) const;
  double RealPerUnitX() const;
  double RealPerUnitY() const;

  static void OnLayerConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial,
                               std::uint32_t width, std::uint32_t height);
  static void OnLayerClosed(void* data, zwlr_layer_surface_v1* layer);
  static void OnXdgConfigure(void* data, xdg_surface* surface, std::uint32_t serial);
  static void OnToplevelConfigure(void* data, xdg_toplevel* toplevel, std::int32_t width,
                                  std::int32_t height, wl_array* states);
  static void OnToplevelClose(void* data, xdg_toplevel* toplevel);
  static void OnPreferredScale(void* data, wp_fractional_scale_v1* fraction, std::uint32_t scale);
  static void OnFrameDone(void* data, wl_callback* callback, std::uint32_t time);

  WaylandDisplay& display_;
  WaylandOutput* output_ = nullptr;
  DesktopRect bounds_;
  std::string title_;
  bool focus_ = false;

  wl_surface* surface_ = nullptr;
  zwlr_layer_surface_v1* layer_ = nullptr;
  xdg_surface* xdgSurface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  wp_viewport* viewport_ = nullptr;
  wp_fractional_scale_v1* fraction_ = nullptr;
  wl_callback* frame_ = nullptr;

  bool configured_ = false;
  int toplevelWidth_ = 0, toplevelHeight_ = 0;               // the last toplevel configure's
  std::int64_t configuredWidth_ = 0, configuredHeight_ = 0;  // surface units; 0: ours
  std::uint32_t scale120_ = 0;                               // the fractional scale x 120; 0: none
  int logicalWidth_ = 0, logicalHeight_ = 0;                 // surface units
  int bufferWidth_ = 0, bufferHeight_ = 0;                   // real pixels

  const Canvas* canvas_ = nullptr;  // the window's, as last presented
  PictureScaler scaler_;
  Color background_ = 0;
  bool needWhole_ = true;
  std::vector<PixelRect> damage_;  // window pixels changed since the last commit
  ShmBufferPool pool_;
  PresentCounters counters_;
};

}  // namespace vortex
