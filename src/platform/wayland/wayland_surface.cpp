/*
 * Maps one window onto a Wayland surface on the output under its bounds' top-left corner, either
 * as a layer-shell overlay or as an xdg fullscreen toplevel, and draws it from a pool of
 * shared-memory buffers. Configure events from either shell reach Configure, and ApplySize turns
 * the size and preferred scale into a surface size and a buffer size. Present gathers the changed
 * rectangles, and Flush draws them into a free buffer, repairs what that buffer missed of earlier
 * frames, and then damages and commits. Flush does nothing while a frame callback is pending, so
 * changes pile up in damage_ until OnFrameDone calls Flush again. Each surface registers in the
 * shared WaylandDisplay while it lives.
 */
#include "platform/wayland/wayland_surface.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace vortex {
namespace {

// The X byte of XRGB8888 is to be ignored, but weston 10 reads it as alpha where it
// takes a screenshot (a run came out black): it is written opaque.
constexpr Color kOpaque = 0xFF000000u;
// Changes piling up while no frame is shown: past this many, the next frame redraws
// the whole surface.
constexpr std::size_t kMaxDamageRects = 256;

// Returns the overlap of two rectangles, or a default PixelRect when they do not overlap, so
// callers only need to test Empty(). For example, {0,0,10,10} and {5,5,20,20} give {5,5,10,10}.
PixelRect Intersection(const PixelRect& a, const PixelRect& b) {
  const PixelRect both{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                       std::min(a.bottom, b.bottom)};
  return both.Empty() ? PixelRect{} : both;
}

}  // namespace

// The surface joins display_.surfaces, and the pool allocates from the display's shm global, so
// the display must outlive every surface.
WaylandSurface::WaylandSurface(WaylandDisplay& display) : display_(display), pool_(display.shm) {
  display_.surfaces.push_back(this);
}

WaylandSurface::~WaylandSurface() {
  std::erase(display_.surfaces, this);
  // Counters are folded into retired before the surface goes, so the totals keep this surface's
  // frames.
  display_.retired += counters_;
  Unmap();
}

void WaylandSurface::SetBounds(const DesktopRect& bounds) {
  bounds_ = bounds;
  // A layer surface or fullscreen toplevel is bound to one output when it is created, so moving
  // the origin onto another output needs a new surface there.
  if (surface_ != nullptr && display_.OutputAt(bounds.x, bounds.y) != output_) {
    Unmap();
    Map();
  }
  // The window's offset inside the buffer may have changed, so the next frame redraws everything.
  needWhole_ = true;
}

void WaylandSurface::Show(bool focus) {
  // focus_ is read only in Map, so it takes effect on the next mapping.
  focus_ = focus;
  if (surface_ == nullptr) Map();
}

void WaylandSurface::SetTitle(const std::string& title) {
  title_ = title;
  // Layer surfaces have no title; the stored title is used if Map later creates a toplevel.
  if (toplevel_ != nullptr) xdg_toplevel_set_title(toplevel_, title_.c_str());
}

void WaylandSurface::Map() {
  output_ = display_.OutputAt(bounds_.x, bounds_.y);
  // With no output under the bounds, the surface stays unmapped, and a later Show or SetBounds
  // tries again.
  if (output_ == nullptr) return;
  surface_ = wl_compositor_create_surface(display_.compositor);
  if (display_.viewporter != nullptr)
    viewport_ = wp_viewporter_get_viewport(display_.viewporter, surface_);
  // Fractional scale is requested only with a viewport, because a fractional buffer size can only
  // be shown through a viewport destination.
  if (viewport_ != nullptr && display_.fractionalScale != nullptr) {
    fraction_ =
        wp_fractional_scale_manager_v1_get_fractional_scale(display_.fractionalScale, surface_);
    static const wp_fractional_scale_v1_listener fractionListener = {OnPreferredScale};
    wp_fractional_scale_v1_add_listener(fraction_, &fractionListener, this);
  }
  if (display_.layerShell != nullptr) {
    layer_ = zwlr_layer_shell_v1_get_layer_surface(display_.layerShell, surface_, output_->output,
                                                   ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "vortex");
    // A size of 0 with all four anchors asks the compositor to size the surface to the whole
    // output. An exclusive zone of -1 keeps panels' zones from moving it.
    zwlr_layer_surface_v1_set_size(layer_, 0, 0);
    zwlr_layer_surface_v1_set_anchor(
        layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer_, focus_ ? 1 : 0);
    static const zwlr_layer_surface_v1_listener layerListener = {OnLayerConfigure, OnLayerClosed};
    zwlr_layer_surface_v1_add_listener(layer_, &layerListener, this);
  } else {
    xdgSurface_ = xdg_wm_base_get_xdg_surface(display_.wmBase, surface_);
    static const xdg_surface_listener xdgListener = {OnXdgConfigure};
    xdg_surface_add_listener(xdgSurface_, &xdgListener, this);
    toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
    // The two unused events get no-op handlers, so they never call through an empty slot if the
    // compositor sends them.
    static const xdg_toplevel_listener toplevelListener = {
        .configure = OnToplevelConfigure,
        .close = OnToplevelClose,
        .configure_bounds = [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
        .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
    };
    xdg_toplevel_add_listener(toplevel_, &toplevelListener, this);
    xdg_toplevel_set_title(toplevel_, title_.c_str());
    // Names the installed vortex.desktop, whose icon shells show for the run.
    xdg_toplevel_set_app_id(toplevel_, "vortex");
    xdg_toplevel_set_fullscreen(toplevel_, output_->output);
  }
  // This first commit carries no buffer and asks for the first configure. Until it arrives,
  // configured_ is false and Flush draws nothing.
  wl_surface_commit(surface_);
  configured_ = false;
  needWhole_ = true;
}

void WaylandSurface::Unmap() {
  // Child objects are destroyed before the wl_surface they were made from.
  if (frame_ != nullptr) wl_callback_destroy(frame_);
  if (fraction_ != nullptr) wp_fractional_scale_v1_destroy(fraction_);
  if (viewport_ != nullptr) wp_viewport_destroy(viewport_);
  if (layer_ != nullptr) zwlr_layer_surface_v1_destroy(layer_);
  if (toplevel_ != nullptr) xdg_toplevel_destroy(toplevel_);
  if (xdgSurface_ != nullptr) xdg_surface_destroy(xdgSurface_);
  if (surface_ != nullptr) wl_surface_destroy(surface_);
  frame_ = nullptr;
  fraction_ = nullptr;
  viewport_ = nullptr;
  layer_ = nullptr;
  toplevel_ = nullptr;
  xdgSurface_ = nullptr;
  surface_ = nullptr;
  configured_ = false;
  scale120_ = 0;
  // Zero sizes make the next ApplySize count as a resize, so a remapped surface always sets its
  // size and redraws whole.
  logicalWidth_ = logicalHeight_ = bufferWidth_ = bufferHeight_ = 0;  // a new surface's
  pool_.Clear();
}

void WaylandSurface::ReleasePixels() {
  Unmap();
  // Forgetting the canvas keeps Flush from reading it until the next Present supplies one.
  canvas_ = nullptr;
  damage_.clear();
}

// A size of 0 leaves it to us: the output's, in surface units.
void WaylandSurface::Configure(std::int64_t width, std::int64_t height) {
  configuredWidth_ = width;
  configuredHeight_ = height;
  configured_ = true;
  ApplySize();
}

void WaylandSurface::ApplySize() {
  // OnPreferredScale can arrive before the first configure; the scale is kept and applied when the
  // configure comes.
  if (!configured_) return;
  const SurfaceSize size = SizeSurface(configuredWidth_, configuredHeight_, output_->Geometry(),
                                       viewport_ != nullptr, scale120_);
  if (!size.refused.empty()) {
    display_.events->SurfaceFailed(size.refused);
    // A refused size is reported, and drawing stops until a new configure.
    configured_ = false;
    return;
  }
  // Every surface on that output would say it: said once.
  if (!size.clamped.empty() && size.clamped != display_.clampedSaid) {
    std::fprintf(stderr, "vortex: %s\n", size.clamped.c_str());
    display_.clampedSaid = size.clamped;
  }
  // sway configures its layer surfaces again whenever another one comes or goes, at
  // the same size: only a new size is drawn anew.
  const bool resized = size.surfaceWidth != logicalWidth_ || size.surfaceHeight != logicalHeight_ ||
                       size.bufferWidth != bufferWidth_ || size.bufferHeight != bufferHeight_;
  logicalWidth_ = size.surfaceWidth;
  logicalHeight_ = size.surfaceHeight;
  bufferWidth_ = size.bufferWidth;
  bufferHeight_ = size.bufferHeight;
  // An unchanged size only flushes whatever changes are pending.
  if (!resized) {
    Flush();
    return;
  }
  // Through a viewport, the buffer keeps real pixels while the surface reports the logical size.
  // Without one, an integer buffer scale does the same job.
  if (size.viewport)
    wp_viewport_set_destination(viewport_, logicalWidth_, logicalHeight_);
  else
    wl_surface_set_buffer_scale(surface_, size.bufferScale);
  needWhole_ = true;
  Flush();
}

// Real pixels per surface unit: a buffer 2880 wide on a surface 1920 wide gives 1.5. Before any
// size is known, this is 1.
double WaylandSurface::RealPerUnitX() const {
  return logicalWidth_ > 0 ? static_cast<double>(bufferWidth_) / logicalWidth_ : 1;
}
double WaylandSurface::RealPerUnitY() const {
  return logicalHeight_ > 0 ? static_cast<double>(bufferHeight_) / logicalHeight_ : 1;
}

PointerSample WaylandSurface::PointerSampleAt(double surfaceX, double surfaceY) const {
  // Unmapped, the sample is built with no output and zero origins.
  if (output_ == nullptr)
    return SampleOnOutput(nullptr, 0, 0, 0, 0, RealPerUnitX(), RealPerUnitY(), surfaceX, surfaceY);
  return SampleOnOutput(output_, output_->layoutX, output_->layoutY, output_->desktop.x,
                        output_->desktop.y, RealPerUnitX(), RealPerUnitY(), surfaceX, surfaceY);
}

void WaylandSurface::Present(const Canvas& canvas, const WindowPlacement& place,
                             const std::vector<PixelRect>& rects, bool whole, Color background) {
  canvas_ = &canvas;
  background_ = background;
  if (whole) {
    // A whole frame replaces the placement, and its pending partial damage is dropped as covered.
    scaler_.Place(place, place.width, place.height);
    needWhole_ = true;
    damage_.clear();
    counters_.pixelsChanged += Area(scaler_.PictureRect());
  } else if (!needWhole_) {
    for (const PixelRect& rect : rects)
      if (const PixelRect shown = scaler_.WindowRectOf(rect); !shown.Empty()) {
        damage_.push_back(shown);
        counters_.pixelsChanged += Area(shown);
      }
    // Past kMaxDamageRects, one whole redraw replaces the list.
    if (damage_.size() > kMaxDamageRects) {
      needWhole_ = true;
      damage_.clear();
    }
  }
  Flush();
}

// The window's rectangle in buffer pixels, clipped to the buffer.
PixelRect WaylandSurface::InBuffer(const PixelRect& windowRect) const {
  // The window's origin relative to its output. With bounds x=2000 and output x=1920, window x=10
  // lands at buffer x=90.
  const int left = bounds_.x - output_->desktop.x, top = bounds_.y - output_->desktop.y;
  return Intersection({windowRect.left + left, windowRect.top + top, windowRect.right + left,
                       windowRect.bottom + top},
                      {0, 0, bufferWidth_, bufferHeight_});
}

void WaylandSurface::DrawWindowRect(ShmBuffer& buffer, const PixelRect& windowRect) const {
  const int left = bounds_.x - output_->desktop.x, top = bounds_.y - output_->desktop.y;
  // Only the picture is drawn, clipped to the buffer. It is then mapped back to window
  // coordinates, because the scaler copies in those.
  const PixelRect inBuffer = InBuffer(Intersection(windowRect, scaler_.PictureRect()));
  if (inBuffer.Empty()) return;
  const PixelRect rect{inBuffer.left - left, inBuffer.top - top, inBuffer.right - left,
                       inBuffer.bottom - top};
  const std::size_t pitch = static_cast<std::size_t>(buffer.Width());
  Color* const first = buffer.Pixels() + static_cast<std::size_t>(inBuffer.top) * pitch +
                       static_cast<std::size_t>(inBuffer.left);
  scaler_.Copy(*canvas_, rect, first, pitch);
  // The scaler may leave the X byte as the canvas had it, so each copied row is forced opaque.
  for (int y = 0; y < inBuffer.Height(); ++y) {
    Color* const row = first + static_cast<std::size_t>(y) * pitch;
    std::for_each(row, row + inBuffer.Width(), [](Color& pixel) { pixel |= kOpaque; });
  }
}

void WaylandSurface::Flush() {
  // Flush draws only with a configure done, no frame pending, and a canvas set.
  if (!configured_ || frame_ != nullptr || canvas_ == nullptr) return;
  if (!needWhole_ && damage_.empty()) return;
  ShmBuffer* buffer = pool_.Acquire(bufferWidth_, bufferHeight_);
  if (buffer == nullptr) return;  // all held: the next present or frame tries again
  // As on X11: a rectangle of a few unchanged pixels costs less than two.
  MergeRects(damage_, MergeAllowance(scaler_.Placement()));
  std::vector<PixelRect> changed;  // buffer pixels
  for (const PixelRect& rect : damage_)
    if (const PixelRect inBuffer = InBuffer(rect); !inBuffer.Empty()) changed.push_back(inBuffer);
  // Marked before the stale test below, so the acquired buffer counts as stale too.
  if (needWhole_) pool_.MarkAllStale();
  const int left = bounds_.x - output_->desktop.x, top = bounds_.y - output_->desktop.y;
  auto draw = [&](const PixelRect& rect) {
    DrawWindowRect(*buffer,
                   {rect.left - left, rect.top - top, rect.right - left, rect.bottom - top});
  };
  const long long whole = static_cast<long long>(buffer->Width()) * buffer->Height();
  // Sent: what the compositor is told changed (the damage). Repaired: what the buffer
  // lacked of earlier frames, which it is not told about.
  long long sent = 0;
  for (const PixelRect& rect : changed) sent += Area(rect);
  // Whole-buffer damage is counted as the full buffer area.
  if (needWhole_) sent = whole;
  if (buffer->StaleAll()) {
    // The background fill covers the area outside the picture, and the picture is then drawn over
    // it.
    std::fill_n(buffer->Pixels(), static_cast<std::size_t>(whole), background_ | kOpaque);
    DrawWindowRect(*buffer, scaler_.PictureRect());
    // With needWhole_, sent equals whole, so nothing counts as repaired.
    counters_.pixelsRepaired += whole - sent;
  } else {
    // What changed in earlier frames is scaled again from the canvas, which holds it
    // still: cheaper than copying it from the buffer shown last, whose pixels the
    // compositor has just read (two cache misses a row instead of one).
    // A rectangle inside one drawn already, or inside this frame's changes (drawn
    // below), is skipped: the rain changes the same cells frame after frame.
    std::vector<PixelRect> drawn = changed;
    // drawn starts as this frame's changes. A stale rectangle lying inside one of them, or inside
    // one repaired earlier in this loop, is skipped.
    for (const PixelRect& rect : buffer->Stale()) {
      const bool inside = std::any_of(drawn.begin(), drawn.end(), [&](const PixelRect& d) {
        return d.left <= rect.left && d.top <= rect.top && d.right >= rect.right &&
               d.bottom >= rect.bottom;
      });
      if (inside) continue;
      draw(rect);
      drawn.push_back(rect);
      counters_.pixelsRepaired += Area(rect);
    }
    for (const PixelRect& rect : changed) draw(rect);
  }
  counters_.pixelsSent += sent;
  // The other buffers lack this frame's changes now.
  for (const PixelRect& rect : changed) pool_.MarkStale(rect);
  buffer->MarkFresh();
  wl_surface_attach(surface_, buffer->Handle(), 0, 0);
  if (needWhole_) {
    // INT32_MAX in both dimensions damages the whole buffer, whatever its size.
    wl_surface_damage_buffer(surface_, 0, 0, INT32_MAX, INT32_MAX);
  } else {
    for (const PixelRect& rect : changed)
      wl_surface_damage_buffer(surface_, rect.left, rect.top, rect.Width(), rect.Height());
  }
  // The frame callback is requested before the commit so that it belongs to this commit. Until it
  // fires, Flush does nothing.
  frame_ = wl_surface_frame(surface_);
  static const wl_callback_listener frameListener = {OnFrameDone};
  wl_callback_add_listener(frame_, &frameListener, this);
  wl_surface_commit(surface_);
  buffer->busy = true;
  ++counters_.presents;
  ++counters_.puts;
  damage_.clear();
  // The damage is now in the buffer, so the list empties and the next frame can be partial.
  needWhole_ = false;
}

void WaylandSurface::OnLayerConfigure(void* data, zwlr_layer_surface_v1* layer,
                                      std::uint32_t serial, std::uint32_t width,
                                      std::uint32_t height) {
  auto* self = static_cast<WaylandSurface*>(data);
  // The ack comes first, so the commit that Flush makes answers this configure.
  zwlr_layer_surface_v1_ack_configure(layer, serial);
  self->Configure(width, height);
}

void WaylandSurface::OnLayerClosed(void* data, zwlr_layer_surface_v1*) {
  auto* self = static_cast<WaylandSurface*>(data);
  self->display_.events->SurfaceClosed(*self);
}

void WaylandSurface::OnToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width,
                                         std::int32_t height, wl_array*) {
  auto* self = static_cast<WaylandSurface*>(data);
  // The size is only stored here; OnXdgConfigure, which closes the sequence, applies it. A
  // negative value becomes 0, which leaves the size to us.
  self->toplevelWidth_ = std::max(0, width);
  self->toplevelHeight_ = std::max(0, height);
}

void WaylandSurface::OnXdgConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
  auto* self = static_cast<WaylandSurface*>(data);
  xdg_surface_ack_configure(surface, serial);
  self->Configure(self->toplevelWidth_, self->toplevelHeight_);
}

void WaylandSurface::OnToplevelClose(void* data, xdg_toplevel*) {
  auto* self = static_cast<WaylandSurface*>(data);
  self->display_.events->SurfaceClosed(*self);
}

void WaylandSurface::OnPreferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
  auto* self = static_cast<WaylandSurface*>(data);
  // The scale is in 120ths: 180 means 1.5. A repeated value is ignored so it does not cause a
  // redraw.
  if (scale == self->scale120_) return;
  self->scale120_ = scale;
  self->ApplySize();
}

void WaylandSurface::OnFrameDone(void* data, wl_callback* callback, std::uint32_t) {
  auto* self = static_cast<WaylandSurface*>(data);
  wl_callback_destroy(callback);
  self->frame_ = nullptr;
  // Whatever changed while the frame was pending is sent now.
  self->Flush();
}

}  // namespace vortex
