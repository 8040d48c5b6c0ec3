// Cell pictures: a glyph's pixels captured once as runs of palette indices, and
// stamped back onto a canvas in any colours.
#include "canvas/cell_image.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "canvas/canvas.h"
#include "canvas/raster_surface.h"

namespace vortex {

using raster::Bounds;

void Canvas::Stamp(const CellImage& image, int left, int top, const Color* palette) {
  // Held-back drawing is carried out first, so it lands beneath the stamp instead of over it
  // later.
  SettlePending();
  // A copy of its own, which the pixel stores cannot alias: read once, not per pixel.
  std::array<Color, CellImage::kColors> colors;
  std::copy(palette, palette + CellImage::kColors, colors.begin());
  Bounds changed;
  for (const CellImage::Run& run : image.runs) {
    const int y = top + run.y;
    if (y < 0 || y >= height_) continue;
    const int x1 = std::max(left + run.x, 0);
    // Clips the run to the canvas: with left = -3, run.x = 1 and length 5 the run covers x =
    // -2..2, so x1 = 0 and x2 = 3.
    const int x2 = std::min(left + run.x + run.length, width_);
    if (x1 >= x2) continue;
    // Skips the indices of pixels clipped off the left; in that example 0 + 3 - 1 = 2 of them.
    const std::uint8_t* from = image.indices.data() + run.first + (x1 - left - run.x);
    Color* row = pixels_.data() + static_cast<std::size_t>(y) * width_;
    Color differs = 0;
    for (int x = x1; x < x2; ++x) {
      const Color color = colors[*from++];
      differs |= row[x] ^ color;
      row[x] = color;
    }
    // A row that changed at all marks its whole clipped run, from x1 to x2 - 1.
    changed.AddIf(differs != 0, x1, y);
    changed.AddIf(differs != 0, x2 - 1, y);
  }
  // A stamp that changed nothing passes an empty rectangle.
  MarkDirty(changed.Rect());
}

CellImage CellImage::Capture(const Canvas& picture, Color untouched, int originX, int originY) {
  CellImage image;
  Bounds bounds;
  const std::vector<Color>& pixels = picture.Pixels();
  const int width = picture.Width();
  for (int y = 0; y < picture.Height(); ++y) {
    const Color* row = pixels.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width;) {
      // A pixel in the untouched colour ends a run or is skipped between runs.
      if (row[x] == untouched) {
        ++x;
        continue;
      }
      Run run;
      run.x = static_cast<std::int16_t>(x - originX);
      run.y = static_cast<std::int16_t>(y - originY);
      run.first = static_cast<std::uint32_t>(image.indices.size());
      bounds.Add(x - originX, y - originY);
      for (; x < width && row[x] != untouched; ++x)
        image.indices.push_back(static_cast<std::uint8_t>(row[x]));
      // The inner loop stopped one past the run's last pixel.
      bounds.Add(x - 1 - originX, y - originY);
      run.length = static_cast<std::uint16_t>(image.indices.size() - run.first);
      image.runs.push_back(run);
    }
  }
  // Bytes() counts capacity, so the spare room is released.
  image.runs.shrink_to_fit();
  image.indices.shrink_to_fit();
  image.bounds = bounds.Rect();
  return image;
}

}  // namespace vortex
