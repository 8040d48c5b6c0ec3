// Writing canvases to image files: a PNG of one canvas (libpng) and an animated GIF
// of many (giflib). Failures throw std::runtime_error naming the file and the reason.
#pragma once

#include <memory>
#include <string>

#include "canvas/canvas.h"

namespace vortex {

void WritePng(const Canvas& canvas, const std::string& file);

// Collects frames and writes them as one looping animated GIF. Each frame is stored
// as the rectangle that changed since the previous one, with its display time.
class GifWriter {
 public:
  GifWriter(const std::string& file, int width, int height);
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // Adds the canvas as the next frame, shown for `seconds` (rounded to the GIF's
  // hundredths, with the rounding error carried into the next frame).
  void AddFrame(const Canvas& canvas, double seconds);
  // Writes the file; throws on failure. The writer is finished afterwards.
  void Close();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vortex
