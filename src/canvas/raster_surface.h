// What the rasterizer's operations share: the snapping of coordinates to pixels, the
// pixel writes of one operation and the bounding box of what they changed.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "canvas/canvas.h"

namespace vortex::raster {

// The pixel a coordinate names, halves rounding up. Computed in double so that a float
// just below .5 does not round up on the way.
inline double Snap(float v) { return std::floor(static_cast<double>(v) + 0.5); }

template <class... T>
bool AllFinite(T... values) {
  return (std::isfinite(values) && ...);
}

// A snapped rectangle corner moved to at most one pixel outside the canvas, which keeps
// every edge that matters where it is and makes the conversion to int safe.
inline int ClampToEdge(double v, int size) {
  return static_cast<int>(std::clamp(v, -1.0, static_cast<double>(size)));
}

// The bounding box of the pixels one operation changed.
struct Bounds {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;

  void Add(int x, int y) {
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  // Written so that it compiles to conditional moves: whether a pixel changes is as
  // good as random, and a mispredicted branch per pixel would cost more than the pixel.
  void AddIf(bool yes, int x, int y) {
    left = std::min(left, yes ? x : INT_MAX);
    right = std::max(right, yes ? x : INT_MIN);
    top = std::min(top, yes ? y : INT_MAX);
    bottom = std::max(bottom, yes ? y : INT_MIN);
  }
  void Include(const Bounds& other) {
    left = std::min(left, other.left);
    right = std::max(right, other.right);
    top = std::min(top, other.top);
    bottom = std::max(bottom, other.bottom);
  }
  PixelRect Rect() const {
    if (left > right) return {};
    return {left, top, right + 1, bottom + 1};
  }
};

// The pixels and pen of one drawing operation, and the pixels it changed: a pixel
// written in the colour it has already is no change, so what the rain draws again as
// it was never reaches the screen.
struct Surface {
  Color* pixels;
  int width;
  int height;
  Color color;
  Bounds changed;

  bool Contains(std::int64_t x, std::int64_t y) const {
    return x >= 0 && x < width && y >= 0 && y < height;
  }
  // Per-pixel loops pass bounds of their own: kept in registers, they are not reloaded
  // after every pixel store as a member that the stores might alias would be.
  void Put(int x, int y, Bounds& bounds) {
    Color& pixel = pixels[static_cast<std::size_t>(y) * width + x];
    const bool changes = pixel != color;
    pixel = color;
    bounds.AddIf(changes, x, y);
  }
  // Both ends included, in either order; clips.
  void Row(std::int64_t y, std::int64_t x1, std::int64_t x2) {
    if (y < 0 || y >= height) return;
    const std::int64_t left = std::max<std::int64_t>(std::min(x1, x2), 0);
    const std::int64_t right = std::min<std::int64_t>(std::max(x1, x2), width - 1);
    if (left > right) return;
    FillRow(pixels + static_cast<std::size_t>(y) * width, static_cast<int>(left),
            static_cast<int>(right), static_cast<int>(y), color, changed);
  }
  void Column(std::int64_t x, std::int64_t y1, std::int64_t y2) {
    if (x < 0 || x >= width) return;
    const std::int64_t top = std::max<std::int64_t>(std::min(y1, y2), 0);
    const std::int64_t bottom = std::min<std::int64_t>(std::max(y1, y2), height - 1);
    if (top > bottom) return;
    Bounds bounds;
    Color* p = pixels + static_cast<std::size_t>(top) * width + x;
    for (std::int64_t y = top; y <= bottom; ++y, p += width) {
      const bool changes = *p != color;
      *p = color;
      bounds.AddIf(changes, static_cast<int>(x), static_cast<int>(y));
    }
    changed.Include(bounds);
  }

  // Sets row[left..right] to `color`; when any pixel of it was another colour, adds
  // the row to `bounds`. One pass that tests as it writes, with no branch on the
  // pixels: a cell is narrow, and the stretch that really changed would cost a search.
  static void FillRow(Color* row, int left, int right, int y, Color color, Bounds& bounds) {
    Color differs = 0;
    for (int x = left; x <= right; ++x) {
      differs |= row[x] ^ color;
      row[x] = color;
    }
    bounds.AddIf(differs != 0, left, y);
    bounds.AddIf(differs != 0, right, y);
  }
};

}  // namespace vortex::raster
