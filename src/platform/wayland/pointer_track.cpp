#include "platform/wayland/pointer_track.h"

#include <cmath>

namespace vortex {

void PointerTrack::Move(const PointerSample& sample, int& x, int& y) {
  if (!known_) {
    offsetX_ = offsetY_ = 0;
  } else if (sample.output != output_) {
    const int stepX =
        static_cast<int>(std::lround((sample.layoutX - layoutX_) * sample.realPerUnitX));
    const int stepY =
        static_cast<int>(std::lround((sample.layoutY - layoutY_) * sample.realPerUnitY));
    offsetX_ = x_ + stepX - sample.desktopX;
    offsetY_ = y_ + stepY - sample.desktopY;
  }
  known_ = true;
  output_ = sample.output;
  layoutX_ = sample.layoutX;
  layoutY_ = sample.layoutY;
  x_ = x = sample.desktopX + offsetX_;
  y_ = y = sample.desktopY + offsetY_;
}

}  // namespace vortex
