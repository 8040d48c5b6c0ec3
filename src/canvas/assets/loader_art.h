// The pictures of the loader: what LoadUp shows, embedded in each executable
// (canvas/assets/embedded_assets.h) or made by a test.
#pragma once

#include <array>

#include "canvas/bitmap.h"

namespace vortex {

struct LoaderArt {
  Bitmap banner;                 // 410 x 58
  std::array<Bitmap, 5> frames;  // 222 x 62 each
  Bitmap label;                  // the text of Label1, green on black
};

}  // namespace vortex
