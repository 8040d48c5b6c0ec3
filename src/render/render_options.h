// The command line of vortex-render.
//   vortex-render [--settings FILE] [--seed N] [--size WxH] --steps N --out FRAME.png
//   vortex-render [--settings FILE] [--seed N] [--size WxH] --steps N --gif RUN.gif
//   vortex-render --factor F [--size WxH] --cell G,X,Y,SHADE [--cell ...] --out CELLS.png
#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vortex {

struct RenderOptions {
  std::optional<std::string> settingsFile;
  std::optional<double> seed;
  std::optional<std::pair<int, int>> size;
  std::optional<long> steps;
  std::optional<std::string> pngFile;
  std::optional<std::string> gifFile;
  std::optional<double> factor;
  std::vector<std::array<double, 4>> cells;  // glyph, x, y, shade
};

// A command line that cannot be carried out; the message says why.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

extern const char* const kRenderUsage;
// What --help prints: the usage and what every option does.
extern const char* const kRenderHelp;

// The most memory a render may take for its pictures, checked against the size
// before anything is allocated: a frame needs about 8 bytes a pixel (the window and
// the PNG's rows), a GIF 13 (the window, the frame shown, the picture so far and
// the frame's palette indices).
constexpr unsigned long long kMostRenderBytes = 1024ULL << 20;
unsigned long long RenderBytes(const RenderOptions& options, int width, int height);

// Parses and checks the arguments after the program name.
RenderOptions ParseRenderOptions(const std::vector<std::string>& arguments);

}  // namespace vortex
