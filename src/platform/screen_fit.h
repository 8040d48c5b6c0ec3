// How the logical screen the forms see is laid onto the physical one: scaled by one
// factor to fit, aspect kept, centred; the margins stay black. Pure integer mapping,
// so every presented rectangle samples exactly the pixels a whole-screen copy would
// (no seams between partial updates).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vortex {

class ScreenFit {
 public:
  ScreenFit() = default;
  ScreenFit(int logicalWidth, int logicalHeight, int physicalWidth, int physicalHeight)
      : logicalWidth_(logicalWidth),
        logicalHeight_(logicalHeight),
        physicalWidth_(physicalWidth),
        physicalHeight_(physicalHeight) {
    scale_ = std::min(static_cast<double>(physicalWidth) / logicalWidth,
                      static_cast<double>(physicalHeight) / logicalHeight);
    left_ = (physicalWidth - Scaled(logicalWidth)) / 2;
    top_ = (physicalHeight - Scaled(logicalHeight)) / 2;
  }

  double Scale() const { return scale_; }
  // Physical position of logical screen coordinates (the picture's edges).
  int PhysicalX(int x) const { return left_ + Scaled(x); }
  int PhysicalY(int y) const { return top_ + Scaled(y); }
  // The edges of a window: an edge on the logical screen's border goes to the
  // physical border, so a window covering the screen covers the margins too.
  int WindowEdgeX(int x) const {
    return x <= 0 ? 0 : x >= logicalWidth_ ? physicalWidth_ : PhysicalX(x);
  }
  int WindowEdgeY(int y) const {
    return y <= 0 ? 0 : y >= logicalHeight_ ? physicalHeight_ : PhysicalY(y);
  }
  // Logical screen coordinates of a physical position (unrounded).
  float LogicalX(float x) const {
    return static_cast<float>((static_cast<double>(x) - left_) / scale_);
  }
  float LogicalY(float y) const {
    return static_cast<float>((static_cast<double>(y) - top_) / scale_);
  }

 private:
  int Scaled(int v) const { return static_cast<int>(std::lround(v * scale_)); }

  int logicalWidth_ = 1, logicalHeight_ = 1, physicalWidth_ = 1, physicalHeight_ = 1;
  double scale_ = 1;
  int left_ = 0, top_ = 0;
};

// Nearest-pixel sampling of `source` pixels stretched over `dest` pixels: dest pixel
// i shows source pixel i * source / dest; source pixel s covers [First(s), First(s+1)).
struct Stretch {
  int source = 1, dest = 1;
  int SourceOf(int i) const {
    return static_cast<int>(static_cast<std::int64_t>(i) * source / dest);
  }
  int First(int s) const {
    return static_cast<int>((static_cast<std::int64_t>(s) * dest + source - 1) / source);
  }
};

// Where a window of the logical screen goes on the physical one.
struct WindowPlacement {
  int left = 0, top = 0, width = 1, height = 1;  // the window, physical pixels
  int canvasLeft = 0, canvasTop = 0;             // the canvas's picture inside it
  Stretch columns, rows;                         // canvas pixels over picture pixels
};

// A window at logical (left, top) of width x height: edges on the screen's border
// reach the physical border, and the window is never smaller than one pixel.
inline WindowPlacement PlaceWindow(const ScreenFit& fit, int left, int top, int width,
                                   int height) {
  WindowPlacement p;
  p.left = fit.WindowEdgeX(left);
  p.top = fit.WindowEdgeY(top);
  p.width = std::max(p.left + 1, fit.WindowEdgeX(left + width)) - p.left;
  p.height = std::max(p.top + 1, fit.WindowEdgeY(top + height)) - p.top;
  p.canvasLeft = fit.PhysicalX(left) - p.left;
  p.canvasTop = fit.PhysicalY(top) - p.top;
  p.columns = {width, fit.PhysicalX(left + width) - fit.PhysicalX(left)};
  p.rows = {height, fit.PhysicalY(top + height) - fit.PhysicalY(top)};
  return p;
}

}  // namespace vortex
