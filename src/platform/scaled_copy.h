// The scaling copy every presenter shares: changed canvas rectangles become window
// rectangles rounded outward and merged, and the canvas is stretched into a pixel
// buffer by building each scaled row once and repeating it for the window rows that
// sample the same canvas row.
//
// Scaling up (or not at all) takes the nearest canvas pixel: whole pixels, the
// design's look. Scaling down averages the canvas pixels each window pixel covers,
// weighted by how much of each it covers (an area filter), so that a one-pixel
// stroke in a small preview stays a dimmer line instead of falling between samples.
// Each axis decides for itself.
//
// - Window coordinates are pixels of the window a WindowPlacement describes: the
//   canvas picture sits at (canvasLeft, canvasTop), stretched as columns and rows say.
// - Everything is clipped to the window and to the picture; an empty placement (a
//   canvas or picture of no pixels) shows nothing.
// - Place allocates; WindowRectOf and Copy never do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "canvas/canvas.h"
#include "platform/screen_fit.h"

namespace vortex {

inline long long Area(const PixelRect& rect) {
  return rect.Empty() ? 0 : static_cast<long long>(rect.Width()) * rect.Height();
}

class PictureScaler {
 public:
  void Place(const WindowPlacement& place, int windowWidth, int windowHeight);

  const WindowPlacement& Placement() const { return place_; }
  int WindowWidth() const { return windowWidth_; }
  int WindowHeight() const { return windowHeight_; }
  // The window pixels the picture covers.
  const PixelRect& PictureRect() const { return picture_; }
  // The window pixels that show canvas rectangle `canvasRect`, rounded outward so
  // that every pixel sampling a changed canvas pixel is in it.
  // Scaled down, that is every window pixel whose area overlaps it.
  PixelRect WindowRectOf(const PixelRect& canvasRect) const;
  // Writes window rectangle `rect` (inside PictureRect) of the stretched canvas to
  // `out`, its rows `pitch` pixels apart. The canvas has the placement's source size.
  void Copy(const Canvas& canvas, const PixelRect& rect, Color* out, std::size_t pitch) const;

 private:
  WindowPlacement place_;
  int windowWidth_ = 0, windowHeight_ = 0;
  PixelRect picture_;
  std::vector<int> columnSource_;  // the canvas column of each picture column

  // The canvas pixels one picture pixel averages along one axis, and their weights
  // (the length of each that it covers, in 1/dest canvas pixels; they add up to
  // `total`). Nearest sampling is one tap of weight 1.
  struct Taps {
    std::vector<int> first;  // per picture pixel: its first canvas pixel
    std::vector<int> start;  // per picture pixel, and one more: where its weights begin
    std::vector<std::uint32_t> weights;
    std::uint32_t total = 1;
    bool averages = false;  // the axis is scaled down
  };
  static Taps TapsFor(const Stretch& stretch);
  void AreaCopy(const Canvas& canvas, const PixelRect& rect, Color* out, std::size_t pitch) const;
  Taps columnTaps_, rowTaps_;
};

// Merges rectangles that overlap or lie close together while a merge adds at most
// `slackPixels` pixels that none of the two covered: one put of a few unchanged
// pixels costs less than two puts, but a merge must not send a screenful.
void MergeRects(std::vector<PixelRect>& rects, long long slackPixels);

// The slack for MergeRects in window pixels: what a put costs beside the pixels it
// sends, as many canvas pixels at the window's scale (bench/cpu.sh found CPU the
// same from no slack to 4096 window pixels at every size, so the slack is the
// small one that still saves a fifth of the puts and sends almost nothing more).
long long MergeAllowance(const WindowPlacement& place);

}  // namespace vortex
