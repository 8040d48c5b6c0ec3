// The sizes of a Wayland surface covering one output: what vortex lays the picture into
// (the output's real pixels) and the buffer and scale it draws with. Every number the
// compositor sends is checked here, in 64 bits, before any of it becomes memory.
//
// - Where the compositor offers the viewporter, the buffer is in the output's real
//   pixels and the viewport stretches it over the surface: at a scale of 1.5 a buffer
//   of 1280x1024 shows on a surface of 853x682. The real scale comes from the
//   fractional-scale protocol, else from the output's mode against its logical size
//   (xdg-output's, else the surface's own: it covers the whole output).
// - Without the viewporter the buffer is the surface size times the output's integer
//   scale, as wl_surface.set_buffer_scale needs.
// - Bounds: no side above kMaxSide real pixels and no buffer above kMaxBufferBytes
//   (as vortex-render's own limit). A larger output is drawn at the largest size in
//   bounds and stretched by the compositor, and `clamped` says so; a surface larger
//   than kMaxSide units cannot be drawn at all and `refused` says why.
// No Wayland header: the numbers only.
#pragma once

#include <cstdint>
#include <string>

namespace vortex {

inline constexpr std::int64_t kMaxSide = 16384;
inline constexpr std::int64_t kMaxBufferBytes = 256ll << 20;

// What the compositor said of one output; 0 where it said nothing (or nonsense).
struct OutputGeometry {
  std::int64_t realWidth = 0, realHeight = 0;        // the current mode, turned as shown
  std::int64_t logicalWidth = 0, logicalHeight = 0;  // xdg-output's
  std::int64_t scale = 1;                            // wl_output.scale
};

struct SurfaceSize {
  int surfaceWidth = 0, surfaceHeight = 0;  // surface units: the viewport's destination
  int bufferWidth = 0, bufferHeight = 0;    // real pixels
  int bufferScale = 1;                      // for set_buffer_scale; 1 with a viewport
  bool viewport = false;                    // the viewport sets the surface size
  std::string clamped;                      // not empty: drawn smaller than the output, and why
  std::string refused;                      // not empty: nothing can be drawn, and why
};

// The real pixels vortex lays the picture of output `output` into: its mode, within
// bounds. Without the viewporter, what the integer buffer scale allows.
void OutputDrawnSize(const OutputGeometry& output, bool viewporter, int& width, int& height);

// The surface and buffer sizes for a configure of width x height surface units (0: the
// client chooses, the output's whole size), given the fractional scale x 120 the
// compositor prefers (0: none).
SurfaceSize SizeSurface(std::int64_t width, std::int64_t height, const OutputGeometry& output,
                        bool viewporter, std::uint32_t preferred120);

}  // namespace vortex
