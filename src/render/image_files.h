// Writing canvases to image files: a PNG of one canvas (libpng) and an animated GIF
// of many (giflib). Failures throw std::runtime_error naming the file and the reason,
// and leave no partial file behind.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "canvas/canvas.h"

namespace vortex {

void WritePng(const Canvas& canvas, const std::string& file);

// Writes a looping animated GIF frame by frame as the frames come, so its memory
// stays that of one screen however long the run. Each frame is stored as the
// rectangle that changed since the previous one, with its display time.
class GifWriter {
 public:
  // `colors` are the colours the frames are expected to hold; they go into the GIF's
  // one palette with those of the first frame. Later colours get a palette of their
  // own in the frames that use them, up to 256 in all; past that the nearest stands in.
  GifWriter(const std::string& file, int width, int height, const std::vector<Color>& colors);
  ~GifWriter();  // without Close(), nothing is left at the file's name
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // Adds the canvas as the next frame, shown for `seconds` (rounded to the GIF's
  // hundredths, with the rounding error carried into the next frame).
  void AddFrame(const Canvas& canvas, double seconds);
  // Finishes the file and gives it its name; throws on failure.
  void Close();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vortex
