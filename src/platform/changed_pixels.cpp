/*
 * Narrows the canvas's dirty rectangles to the pixels that differ from a copy of the canvas as
 * last presented. Find clips each rectangle to the size Reset recorded, compares it row by row,
 * copies the differing span into the copy and merges consecutive changed rows into one bounding
 * box; an unchanged row ends the box.
 */
#include "platform/changed_pixels.h"

#include <algorithm>
#include <cstring>

namespace vortex {

void ChangedPixels::Reset(const Canvas& canvas) {
  width_ = canvas.Width();
  height_ = canvas.Height();
  shown_ = canvas.Pixels();
}

void ChangedPixels::Find(const Canvas& canvas, const std::vector<PixelRect>& dirty,
                         std::vector<PixelRect>& changed) {
  const Color* now = canvas.Pixels().data();
  Color* shown = shown_.data();
  for (const PixelRect& rect : dirty) {
    const int left = std::max(rect.left, 0), right = std::min(rect.right, width_);
    const int top = std::max(rect.top, 0), bottom = std::min(rect.bottom, height_);
    if (left >= right || top >= bottom) continue;
    const std::size_t bytes = static_cast<std::size_t>(right - left) * sizeof(Color);
    PixelRect run;  // the changed rows so far, empty between runs
    auto endRun = [&] {
      if (run.Empty()) return;
      changed.push_back(run);
      run = {};
    };
    for (int y = top; y < bottom; ++y) {
      const Color* a = now + static_cast<std::size_t>(y) * width_;
      Color* b = shown + static_cast<std::size_t>(y) * width_;
      // Most rows of a dirty rectangle are unchanged: one memcmp tells.
      if (std::memcmp(a + left, b + left, bytes) == 0) {
        endRun();
        continue;
      }
      // The memcmp found a difference inside [left, right), so both scans stop within the row.
      int first = left, last = right - 1;
      while (a[first] == b[first]) ++first;
      while (a[last] == b[last]) --last;
      std::memcpy(b + first, a + first, static_cast<std::size_t>(last + 1 - first) * sizeof(Color));
      // Rows 4 and 5 changing in columns 2..3 and 6..8 give {2,4,9,6}; an unchanged row 6 then
      // ends that run.
      run = run.Empty() ? PixelRect{first, y, last + 1, y + 1}
                        : PixelRect{std::min(run.left, first), run.top,
                                    std::max(run.right, last + 1), y + 1};
    }
    endRun();
  }
}

}  // namespace vortex
