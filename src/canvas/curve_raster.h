// Circles, arcs and ellipse arcs of the canvas: midpoint outlines of one pixel,
// unfilled, around a centre snapped to a pixel; an arc keeps the pixels whose direction
// lies in its window of angles.
#pragma once

#include <cmath>
#include <numbers>

#include "canvas/raster_surface.h"

namespace vortex::raster {

inline constexpr double kTwoPi = 2 * std::numbers::pi;

// The angle in [0, 2 pi).
inline double NormalizedAngle(double angle) {
  double a = std::fmod(angle, kTwoPi);
  if (a < 0) a += kTwoPi;
  return a < kTwoPi ? a : 0;  // a tiny negative angle can round up to a full turn
}

// The part of a full turn from the start direction counter-clockwise to the end
// direction, tested on direction vectors with cross products instead of an atan2 per
// pixel.
class ArcWindow {
 public:
  ArcWindow(double sx, double sy, double ex, double ey, bool wide, bool single)
      : sx_(sx), sy_(sy), ex_(ex), ey_(ey), wide_(wide), single_(single) {}

  // (x, y) is a direction with y up.
  bool operator()(double x, double y) const {
    // More than half a turn: inside unless strictly inside the rest of the turn.
    if (wide_) return !(Cross(ex_, ey_, x, y) > 0 && Cross(x, y, sx_, sy_) > 0);
    // Half a turn or less: both half planes. With no span at all they also meet in the
    // opposite direction, which the dot product rules out.
    return Cross(sx_, sy_, x, y) >= 0 && Cross(x, y, ex_, ey_) >= 0 &&
           (!single_ || sx_ * x + sy_ * y > 0);
  }

 private:
  static double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

  double sx_, sy_, ex_, ey_;
  bool wide_, single_;
};

struct KeepAll {
  bool operator()(double, double) const { return true; }
};

// Where a curve lands: its integer centre and radii, and whether it lies wholly inside
// the canvas (then no pixel needs a clip test).
struct CurvePlace {
  int cx, cy, rx, ry;
  bool inside;
};

// Places a curve of the snapped centre and rounded radii; false when it cannot touch
// the canvas or is too large to draw.
bool PlaceCurve(double cx, double cy, double rx, double ry, int width, int height,
                CurvePlace& place);

inline double RoundedRadius(double radius) { return std::floor(std::fabs(radius) + 0.5); }

// The outline, or the part of it `keep` keeps (KeepAll or ArcWindow).
template <class Keep>
void DrawCircle(Surface& s, const CurvePlace& p, const Keep& keep);
// An outline of two radii, either of them 0.
template <class Keep>
void DrawEllipse(Surface& s, const CurvePlace& p, const Keep& keep);

}  // namespace vortex::raster
