// The pointer's position on the desktop, in real pixels, as it moves over the surfaces
// of several outputs. Wayland reports it relative to the surface under it, so the
// backend turns that into one position here:
//
// - Within one output, a position is that output's real pixels, fractions kept: at a
//   fractional scale a move of 2 logical units is 2.5 real pixels, which the rule of
//   "more than 2" pixels must see as such, not rounded down to 2.
// - A step from one output to another is measured where the compositor has the
//   outputs (its layout, in logical units, where they touch) and counted in the real
//   pixels of the output reached. A move of one pixel across any edge, in any
//   direction and at any mix of scales, is a move of a pixel or two, never a jump
//   from one output's place on the desktop to the other's.
// No Wayland header: the numbers only.
#pragma once

namespace vortex {

struct PointerSample {
  const void* output = nullptr;               // which output the surface is on
  double layoutX = 0, layoutY = 0;            // in the compositor's layout, logical units
  double desktopX = 0, desktopY = 0;          // on the output's desktop rectangle, real pixels
  double realPerUnitX = 1, realPerUnitY = 1;  // the output's real pixels per logical unit
};

// The sample of a pointer at surface-local (surfaceX, surfaceY), in logical units, on
// an output laid out at (layoutX, layoutY) whose desktop rectangle starts at
// (desktopX, desktopY).
PointerSample SampleOnOutput(const void* output, double layoutX, double layoutY, int desktopX,
                             int desktopY, double realPerUnitX, double realPerUnitY,
                             double surfaceX, double surfaceY);

class PointerTrack {
 public:
  // The desktop position of `sample`.
  void Move(const PointerSample& sample, double& x, double& y);

 private:
  bool known_ = false;
  const void* output_ = nullptr;
  double layoutX_ = 0, layoutY_ = 0;
  double x_ = 0, y_ = 0;
  // What the desktop rectangles' own placement is off by, since the last step between
  // outputs.
  double offsetX_ = 0, offsetY_ = 0;
};

}  // namespace vortex
