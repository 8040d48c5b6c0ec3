// A picture compiled into the executable by embed_asset, in a compact form: a
// palette of 0x00RRGGBB colours and one index into it a pixel, row-major. An index
// is one byte while the palette has at most 256 colours, else two kept as two planes
// (every pixel's low byte, then every pixel's high byte), which compress better than
// pairs. Pictures embedded together share one palette. All in static storage for
// the life of the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vortex::assets {

struct EmbeddedImage {
  int width;
  int height;
  const std::uint32_t* palette;
  int paletteSize;
  const std::uint8_t* indices;

  // width * height pixels, 0x00RRGGBB, row-major.
  std::vector<std::uint32_t> Pixels() const {
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint32_t> pixels(count);
    if (paletteSize <= 256) {
      for (std::size_t i = 0; i < count; ++i) pixels[i] = palette[indices[i]];
    } else {
      for (std::size_t i = 0; i < count; ++i)
        pixels[i] = palette[indices[i] | (indices[count + i] << 8)];
    }
    return pixels;
  }
};

}  // namespace vortex::assets
