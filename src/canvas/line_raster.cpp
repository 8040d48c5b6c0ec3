#include "canvas/line_raster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace vortex::raster {
namespace {

// Line end points farther out than this are first cut to the canvas in floating point,
// so that the exact integer walk never overflows. Only absurd inputs get there.
constexpr double kFarCoordinate = 1 << 29;

// Cuts the segment to the rectangle and snaps the new ends to pixels; false when nothing
// of it is inside. Each cut moves an end lying beyond one edge onto it, interpolating from
// the end that stays, so once one end is near the canvas the rest is computed from it.
bool CutSegment(double& x1, double& y1, double& x2, double& y2, double left, double top,
                double right, double bottom) {
  const auto cut = [](double& u1, double& v1, double& u2, double& v2, double limit,
                      bool keepAbove) {
    const bool out1 = keepAbove ? u1 < limit : u1 > limit;
    const bool out2 = keepAbove ? u2 < limit : u2 > limit;
    if (out1 && out2) return false;
    if (out1) {
      v1 = v2 + (v1 - v2) * ((limit - u2) / (u1 - u2));
      u1 = limit;
    } else if (out2) {
      v2 = v1 + (v2 - v1) * ((limit - u1) / (u2 - u1));
      u2 = limit;
    }
    return true;
  };
  if (!cut(x1, y1, x2, y2, left, true) || !cut(x1, y1, x2, y2, right, false) ||
      !cut(y1, x1, y2, x2, top, true) || !cut(y1, x1, y2, x2, bottom, false)) {
    return false;
  }
  x1 = std::floor(x1 + 0.5);
  y1 = std::floor(y1 + 0.5);
  x2 = std::floor(x2 + 0.5);
  y2 = std::floor(y2 + 0.5);
  return true;
}

// Bresenham from (a0, m0) to (a0 + major, m0 + step * minor), major > 0 and >= minor, in
// axes where a is the major coordinate. The minor coordinate at each step is written in
// closed form, rounding halves back toward the start as the classic error term does, so
// the walk can begin at the canvas edge instead of at a far end point.
template <class Plot>
void WalkLine(std::int64_t a0, std::int64_t m0, std::int64_t major, std::int64_t minor, int step,
              int aSize, int mSize, Plot plot) {
  const std::int64_t aFirst = std::max<std::int64_t>(a0, 0);
  const std::int64_t aLast = std::min<std::int64_t>(a0 + major, aSize - 1);
  if (aFirst > aLast) return;
  const std::int64_t twiceMajor = 2 * major;
  const std::int64_t numerator = 2 * (aFirst - a0) * minor + major - 1;
  std::int64_t m = m0 + step * (numerator / twiceMajor);
  std::int64_t error = numerator % twiceMajor;
  for (std::int64_t a = aFirst; a <= aLast; ++a) {
    if (m >= 0 && m < mSize) {
      plot(static_cast<int>(a), static_cast<int>(m));
    } else if (step > 0 ? m >= mSize : m < 0) {
      return;  // left the canvas and moving away from it
    }
    error += 2 * minor;
    if (error >= twiceMajor) {
      error -= twiceMajor;
      m += step;
    }
  }
}

}  // namespace

void DrawLine(Surface& s, double x1, double y1, double x2, double y2) {
  if (y1 == y2) {
    s.Row(ClampToEdge(y1, s.height), ClampToEdge(x1, s.width), ClampToEdge(x2, s.width));
    return;
  }
  if (x1 == x2) {
    s.Column(ClampToEdge(x1, s.width), ClampToEdge(y1, s.height), ClampToEdge(y2, s.height));
    return;
  }
  if (std::max({std::fabs(x1), std::fabs(y1), std::fabs(x2), std::fabs(y2)}) > kFarCoordinate &&
      !CutSegment(x1, y1, x2, y2, -2, -2, s.width + 1, s.height + 1)) {
    return;
  }
  auto ax = static_cast<std::int64_t>(x1), ay = static_cast<std::int64_t>(y1);
  auto bx = static_cast<std::int64_t>(x2), by = static_cast<std::int64_t>(y2);
  const std::int64_t dx = std::abs(bx - ax), dy = std::abs(by - ay);
  if (dx == 0 && dy == 0) {  // a far line cut down to one pixel
    if (s.Contains(ax, ay)) s.Put(static_cast<int>(ax), static_cast<int>(ay), s.changed);
    return;
  }
  Bounds changed;
  // Walking from the end with the smaller major coordinate makes a line and its reverse
  // the same pixels.
  if (dx >= dy) {
    if (ax > bx) std::swap(ax, bx), std::swap(ay, by);
    WalkLine(ax, ay, dx, dy, by > ay ? 1 : -1, s.width, s.height,
             [&](int x, int y) { s.Put(x, y, changed); });
  } else {
    if (ay > by) std::swap(ax, bx), std::swap(ay, by);
    WalkLine(ay, ax, dy, dx, bx > ax ? 1 : -1, s.height, s.width,
             [&](int y, int x) { s.Put(x, y, changed); });
  }
  s.changed.Include(changed);
}

}  // namespace vortex::raster
