/*
 * Turns surface-local pointer positions into one desktop position. SampleOnOutput describes one
 * sample, and PointerTrack::Move joins the samples across outputs.
 */
#include "platform/wayland/pointer_track.h"

namespace vortex {

PointerSample SampleOnOutput(const void* output, double layoutX, double layoutY, int desktopX,
                             int desktopY, double realPerUnitX, double realPerUnitY,
                             double surfaceX, double surfaceY) {
  return PointerSample{output,
                       layoutX + surfaceX,
                       layoutY + surfaceY,
                       desktopX + surfaceX * realPerUnitX,
                       desktopY + surfaceY * realPerUnitY,
                       realPerUnitX,
                       realPerUnitY};
}

void PointerTrack::Move(const PointerSample& sample, double& x, double& y) {
  if (!known_) {
    // The first sample ever seen has nothing to step from, so it is taken as is.
    offsetX_ = offsetY_ = 0;
  } else if (sample.output != output_) {
    // Example: the last sample was on output A at layoutX 1279 with x_ 1918.5. Output B has
    // layoutX 1280, desktopX 1920 and 1 real pixel per unit. The step is 1, the offset becomes
    // 1918.5 + 1 - 1920 = -0.5, and x is 1919.5.
    const double stepX = (sample.layoutX - layoutX_) * sample.realPerUnitX;
    const double stepY = (sample.layoutY - layoutY_) * sample.realPerUnitY;
    offsetX_ = x_ + stepX - sample.desktopX;
    offsetY_ = y_ + stepY - sample.desktopY;
  }
  known_ = true;
  output_ = sample.output;
  layoutX_ = sample.layoutX;
  layoutY_ = sample.layoutY;
  // The offset stays in force while the pointer remains on the same output.
  x_ = x = sample.desktopX + offsetX_;
  y_ = y = sample.desktopY + offsetY_;
}

}  // namespace vortex
