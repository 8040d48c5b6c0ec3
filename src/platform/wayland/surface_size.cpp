#include "platform/wayland/surface_size.h"

#include <algorithm>
#include <cmath>

namespace vortex {
namespace {

constexpr std::int64_t kMaxPixels = kMaxBufferBytes / 4;  // XRGB8888

bool InBounds(std::int64_t width, std::int64_t height) {
  return width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

// width x height shrunk, aspect kept, until it is in bounds; at least 1x1. Both are at
// most 2^31, so their product fits in 64 bits.
void Bound(std::int64_t& width, std::int64_t& height) {
  if (InBounds(width, height)) return;
  const double w = static_cast<double>(width), h = static_cast<double>(height);
  const double f = std::min({static_cast<double>(kMaxSide) / w, static_cast<double>(kMaxSide) / h,
                             std::sqrt(static_cast<double>(kMaxPixels) / (w * h))});
  width = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::floor(w * f)));
  height = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::floor(h * f)));
  // Rounding may leave a pixel too many.
  while (!InBounds(width, height)) {
    if (width >= height)
      --width;
    else
      --height;
  }
}

std::int64_t Scale(const OutputGeometry& output) { return std::max<std::int64_t>(1, output.scale); }

// The largest integer buffer scale up to the output's that keeps a surface of
// width x height units in bounds; 0 when even 1 does not.
std::int64_t BoundedIntegerScale(std::int64_t width, std::int64_t height,
                                 const OutputGeometry& output) {
  if (!InBounds(width, height)) return 0;
  std::int64_t scale = std::min(Scale(output), kMaxSide);
  while (scale > 1 && !InBounds(width * scale, height * scale)) --scale;
  return scale;
}

std::string Size(std::int64_t width, std::int64_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// A scale as numerator / denominator.
struct Fraction {
  std::int64_t numerator = 1, denominator = 1;
  // value x the scale, rounded half up as compositors round surface boxes. value is a
  // surface size (at most kMaxSide) or the logical size the scale came from, so the
  // product stays below 2^54.
  std::int64_t Of(std::int64_t value) const {
    return (value * 2 * numerator + denominator) / (2 * denominator);
  }
};

// The scale of an output whose logical size the compositor gave as real / scale rounded
// down (sway: 1280x1024 at 1.5 is 853x682). Of the scales that round so, the one of the
// smallest denominator up to 120 (scales are set as 1.25 or 1.5, or in 120ths), the
// largest of that denominator; else the real size over the logical one.
Fraction OutputScale(const OutputGeometry& output, std::int64_t logicalWidth,
                     std::int64_t logicalHeight) {
  const std::int64_t realWidth = output.realWidth, realHeight = output.realHeight;
  if (realWidth <= 0 || realHeight <= 0 || logicalWidth <= 0 || logicalHeight <= 0)
    return {Scale(output), 1};
  for (std::int64_t denominator = 1; denominator <= 120; ++denominator) {
    // The largest numerator with real / (n / d) >= logical on both sides...
    const std::int64_t numerator =
        std::min(realWidth * denominator / logicalWidth, realHeight * denominator / logicalHeight);
    // ...for which real / (n / d) < logical + 1 on both too. n x logical is at most
    // real x d (below 2^39), so no product here overflows.
    if (numerator > 0 && numerator * (logicalWidth + 1) > realWidth * denominator &&
        numerator * (logicalHeight + 1) > realHeight * denominator)
      return {numerator, denominator};
  }
  return {realWidth, logicalWidth};
}

}  // namespace

void OutputDrawnSize(const OutputGeometry& output, bool viewporter, int& width, int& height) {
  std::int64_t w = output.realWidth, h = output.realHeight;
  if (w <= 0 || h <= 0) {
    width = height = 0;
    return;
  }
  if (viewporter && output.logicalWidth > 0 && output.logicalHeight > 0) {
    // What a surface of the logical size shows at the output's scale.
    const Fraction scale = OutputScale(output, output.logicalWidth, output.logicalHeight);
    w = scale.Of(output.logicalWidth);
    h = scale.Of(output.logicalHeight);
  }
  if (!viewporter) {
    // Whole surface units at a bounded integer scale: what SizeSurface will draw, which
    // the compositor shrinks to the mode at a fractional scale.
    const std::int64_t unitsWide = output.logicalWidth > 0
                                       ? output.logicalWidth
                                       : std::max<std::int64_t>(1, w / Scale(output));
    const std::int64_t unitsHigh = output.logicalHeight > 0
                                       ? output.logicalHeight
                                       : std::max<std::int64_t>(1, h / Scale(output));
    if (const std::int64_t scale = BoundedIntegerScale(unitsWide, unitsHigh, output); scale > 0) {
      w = unitsWide * scale;
      h = unitsHigh * scale;
    }
  }
  Bound(w, h);
  width = static_cast<int>(w);
  height = static_cast<int>(h);
}

SurfaceSize SizeSurface(std::int64_t width, std::int64_t height, const OutputGeometry& output,
                        bool viewporter, std::uint32_t preferred120) {
  SurfaceSize size;
  if (width <= 0 || height <= 0) {
    // Ours to choose: the whole output, in surface units.
    width = output.logicalWidth > 0 ? output.logicalWidth : output.realWidth / Scale(output);
    height = output.logicalHeight > 0 ? output.logicalHeight : output.realHeight / Scale(output);
    if (width <= 0 || height <= 0) {
      size.refused = "the Wayland compositor gave the surface no size";
      return size;
    }
  }
  if (width > kMaxSide || height > kMaxSide) {
    size.refused = "the Wayland compositor asked for a surface of " + Size(width, height) +
                   ", more than " + std::to_string(kMaxSide) + " a side";
    return size;
  }
  size.surfaceWidth = static_cast<int>(width);
  size.surfaceHeight = static_cast<int>(height);
  std::int64_t bufferWidth = 0, bufferHeight = 0;
  if (viewporter) {
    size.viewport = true;
    if (preferred120 > 0) {
      bufferWidth = (width * preferred120 + 60) / 120;
      bufferHeight = (height * preferred120 + 60) / 120;
    } else {
      // The output's scale, from its real pixels over its logical size; the surface
      // covers it all.
      const std::int64_t logicalWidth = output.logicalWidth > 0 ? output.logicalWidth : width;
      const std::int64_t logicalHeight = output.logicalHeight > 0 ? output.logicalHeight : height;
      const Fraction scale = OutputScale(output, logicalWidth, logicalHeight);
      bufferWidth = scale.Of(width);
      bufferHeight = scale.Of(height);
    }
    bufferWidth = std::max<std::int64_t>(1, bufferWidth);
    bufferHeight = std::max<std::int64_t>(1, bufferHeight);
    const std::int64_t wantedWidth = bufferWidth, wantedHeight = bufferHeight;
    Bound(bufferWidth, bufferHeight);
    if (bufferWidth != wantedWidth || bufferHeight != wantedHeight)
      size.clamped = "an output of " + Size(wantedWidth, wantedHeight) +
                     " real pixels is drawn at " + Size(bufferWidth, bufferHeight) +
                     " and stretched by the compositor";
  } else {
    const std::int64_t scale = BoundedIntegerScale(width, height, output);
    if (scale == 0) {
      size.refused = "a surface of " + Size(width, height) + " is more than vortex draws (" +
                     std::to_string(kMaxSide) + " pixels a side, " +
                     std::to_string(kMaxBufferBytes >> 20) + " MB a buffer)";
      return size;
    }
    if (scale < Scale(output))
      size.clamped = "an output of scale " + std::to_string(Scale(output)) + " is drawn at scale " +
                     std::to_string(scale) + " and stretched by the compositor";
    size.bufferScale = static_cast<int>(scale);
    bufferWidth = width * scale;
    bufferHeight = height * scale;
  }
  size.bufferWidth = static_cast<int>(bufferWidth);
  size.bufferHeight = static_cast<int>(bufferHeight);
  return size;
}

}  // namespace vortex
