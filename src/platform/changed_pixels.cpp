#include "platform/changed_pixels.h"

#include <algorithm>
#include <cstring>

namespace vortex {

void ChangedPixels::Reset(const Canvas& canvas) {
  width_ = canvas.Width();
  height_ = canvas.Height();
  shown_ = canvas.Pixels();
}

long long ChangedPixels::Find(const Canvas& canvas, const std::vector<PixelRect>& dirty,
                              std::vector<PixelRect>& changed) {
  long long differing = 0;
  const Color* now = canvas.Pixels().data();
  for (const PixelRect& rect : dirty) {
    const int left = std::max(rect.left, 0), right = std::min(rect.right, width_);
    const int top = std::max(rect.top, 0), bottom = std::min(rect.bottom, height_);
    if (left >= right || top >= bottom) continue;
    PixelRect run;  // the changed rows so far, empty between runs
    for (int y = top; y < bottom; ++y) {
      const std::size_t row = static_cast<std::size_t>(y) * width_;
      int first = right, last = left - 1;
      for (int x = left; x < right; ++x)
        if (now[row + x] != shown_[row + x]) {
          first = std::min(first, x);
          last = x;
          ++differing;
        }
      if (last < first) {
        if (!run.Empty()) changed.push_back(run);
        run = {};
        continue;
      }
      std::memcpy(&shown_[row + first], now + row + first,
                  static_cast<std::size_t>(last + 1 - first) * sizeof(Color));
      run = run.Empty() ? PixelRect{first, y, last + 1, y + 1}
                        : PixelRect{std::min(run.left, first), run.top,
                                    std::max(run.right, last + 1), y + 1};
    }
    if (!run.Empty()) changed.push_back(run);
  }
  return differing;
}

}  // namespace vortex
