// A small picture of palette indices, kept as runs of pixels per row: the pixels a
// glyph cell's drawing writes, which need not be a rectangle (a stroke may reach past
// the blanked box). Canvas::Stamp copies it in with a palette of kColors; index 0 is
// never stored. Offsets are pixels from the picture's origin and may be negative.
#pragma once

#include <cstdint>
#include <vector>

#include "canvas/canvas.h"

namespace vortex {

struct CellImage {
  static constexpr int kColors = 8;
  struct Run {
    std::int16_t x = 0, y = 0;  // first pixel
    std::uint16_t length = 0;
    std::uint32_t first = 0;  // its indices start at indices[first]
  };
  std::vector<Run> runs;  // in order of y, then x
  std::vector<std::uint8_t> indices;
  PixelRect bounds;  // of every pixel stored, relative to the origin

  // The pixels of `picture` that are not `untouched`, each as its colour value (a
  // palette index below kColors), with (originX, originY) of the picture as the origin.
  static CellImage Capture(const Canvas& picture, Color untouched, int originX, int originY);
  std::size_t Bytes() const {
    return sizeof(CellImage) + runs.capacity() * sizeof(Run) + indices.capacity();
  }
};

}  // namespace vortex
