// The pixels that really changed: the canvas reports the rectangles its drawing may
// have touched (a glyph's whole box, a fader's sweep), but most of them are drawn
// again in the colour they had. A copy of the canvas as last presented turns those
// rectangles into the rectangles of pixels that differ from it, at the canvas's own
// size, before anything is scaled up and sent.
//
// - The copy follows the canvas: Reset after a whole present, Find after a partial.
// - A rectangle found is the bounding box of one run of changed rows.
// - Allocates only when the canvas size changes (and when `changed` must grow).
#pragma once

#include <vector>

#include "canvas/canvas.h"

namespace vortex {

class ChangedPixels {
 public:
  // The canvas is on screen as it is now.
  void Reset(const Canvas& canvas);
  // Whether Find can compare with `canvas` (Reset was called for its size).
  bool Fits(const Canvas& canvas) const {
    return canvas.Width() == width_ && canvas.Height() == height_;
  }
  // Appends to `changed` the rectangles of `dirty` whose pixels differ from the copy
  // and takes them into the copy.
  void Find(const Canvas& canvas, const std::vector<PixelRect>& dirty,
            std::vector<PixelRect>& changed);

 private:
  int width_ = 0, height_ = 0;
  std::vector<Color> shown_;
};

}  // namespace vortex
