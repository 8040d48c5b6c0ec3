// A picture compiled into the executable by embed_asset: width * height pixels,
// 0x00RRGGBB, row-major, in static storage for the life of the process.
#pragma once

#include <cstdint>

namespace vortex::assets {

struct EmbeddedImage {
  int width;
  int height;
  const std::uint32_t* pixels;
};

}  // namespace vortex::assets
