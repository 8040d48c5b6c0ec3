// The connection to the compositor and the globals the backend binds, shared by the
// platform (which owns it) and its surfaces.
#pragma once

#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/native_window.h"
#include "platform/present_stats.h"
#include "platform/wayland/surface_size.h"

struct xdg_wm_base;
struct zwlr_layer_shell_v1;
struct wp_viewporter;
struct wp_fractional_scale_manager_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace vortex {

class WaylandSurface;

struct WaylandDisplay;

struct WaylandOutput {
  WaylandDisplay* owner = nullptr;
  std::uint32_t name = 0;  // the registry's
  wl_output* output = nullptr;
  int modeWidth = 0, modeHeight = 0;  // the current mode, in the output's own direction
  std::int32_t transform = WL_OUTPUT_TRANSFORM_NORMAL;
  int scale = 1;
  // Where the compositor has it, in logical units (xdg-output's, else wl_output's
  // position), and its logical size (xdg-output's; 0 without).
  zxdg_output_v1* xdgOutput = nullptr;
  int layoutX = 0, layoutY = 0;
  int logicalWidth = 0, logicalHeight = 0;
  bool described = false;  // its first `done` came
  bool gone = false;       // unplugged: kept only while surfaces may point at it
  DesktopRect desktop;     // where ReadMonitors put it, real pixels

  // The real pixels it shows, turned as the output is.
  int Width() const { return Turned() ? modeHeight : modeWidth; }
  int Height() const { return Turned() ? modeWidth : modeHeight; }
  bool Turned() const { return (transform & 1) != 0; }
  OutputGeometry Geometry() const {
    return {std::max(0, Width()), std::max(0, Height()), std::max(0, logicalWidth),
            std::max(0, logicalHeight), scale};
  }
};

// What the surfaces tell the platform.
class SurfaceEvents {
 public:
  virtual ~SurfaceEvents() = default;
  // The compositor will not show the surface any more.
  virtual void SurfaceClosed(WaylandSurface& surface) = 0;
  // The surface cannot be drawn (a size out of bounds): the run ends with `reason`.
  virtual void SurfaceFailed(const std::string& reason) = 0;
};

struct WaylandDisplay {
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  wl_seat* seat = nullptr;
  zwlr_layer_shell_v1* layerShell = nullptr;  // null: xdg-shell toplevels instead
  xdg_wm_base* wmBase = nullptr;
  wp_viewporter* viewporter = nullptr;
  wp_fractional_scale_manager_v1* fractionalScale = nullptr;
  zxdg_output_manager_v1* xdgOutputManager = nullptr;
  std::vector<std::unique_ptr<WaylandOutput>> outputs;  // in the order announced
  std::vector<WaylandSurface*> surfaces;                // every live one
  PresentCounters retired;                              // what the ones gone cost
  SurfaceEvents* events = nullptr;
  bool outputsChanged = false;  // an output came, went or changed since last asked
  std::string clampedSaid;      // the last output drawn smaller than it is, said once
  // The serial of the pointer's last enter, for hiding the cursor over a surface.
  wl_pointer* pointer = nullptr;
  std::uint32_t pointerEnterSerial = 0;
  wl_surface* pointerSurface = nullptr;
  bool cursorHidden = false;

  // The live output whose desktop rectangle holds (x, y); else the first live one.
  WaylandOutput* OutputAt(int x, int y) const;
};

}  // namespace vortex
