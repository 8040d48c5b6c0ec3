// A picture held in memory: width * height pixels, 0x00RRGGBB, row-major.
#pragma once

#include <vector>

#include "canvas/canvas.h"

namespace vortex {

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<Color> pixels;
};

}  // namespace vortex
