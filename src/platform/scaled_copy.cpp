/*
 * Place must run before WindowRectOf or Copy, and again whenever the placement or window size
 * changes, because it builds every table they read: the clipped picture rectangle, the canvas
 * column behind each picture column, and per-axis taps. Copy then takes one of two paths: row
 * repetition for nearest sampling, or AreaCopy's weighted sums once either axis shrinks.
 * MergeRects and MergeAllowance are free helpers for the dirty list, with MergeAllowance supplying
 * MergeRects' slack.
 */
#include "platform/scaled_copy.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vortex {
namespace {

// A put costs about as much as sending this many more canvas pixels.
constexpr double kPutCostCanvasPixels = 64;

// The result can come out inverted (left past right), so every caller here tests it with Empty or
// Area before use.
PixelRect Intersection(const PixelRect& a, const PixelRect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

PixelRect Union(const PixelRect& a, const PixelRect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

}  // namespace

void PictureScaler::Place(const WindowPlacement& place, int windowWidth, int windowHeight) {
  place_ = place;
  // Negative window sizes clamp to zero, so the intersection below comes out empty rather than
  // reaching past the window.
  windowWidth_ = std::max(0, windowWidth);
  windowHeight_ = std::max(0, windowHeight);
  const bool empty = place.columns.source <= 0 || place.columns.dest <= 0 ||
                     place.rows.source <= 0 || place.rows.dest <= 0;
  picture_ = empty ? PixelRect{}
                   : Intersection(
                         {place.canvasLeft, place.canvasTop, place.canvasLeft + place.columns.dest,
                          place.canvasTop + place.rows.dest},
                         {0, 0, windowWidth_, windowHeight_});
  if (picture_.Empty()) picture_ = {};
  // Indexed by picture column (window x minus canvasLeft), over the whole picture, including
  // columns the window clips.
  columnSource_.resize(static_cast<std::size_t>(std::max(0, place.columns.dest)));
  for (int x = 0; x < place.columns.dest; ++x)
    columnSource_[static_cast<std::size_t>(x)] = place.columns.SourceOf(x);
  columnTaps_ = TapsFor(place.columns);
  rowTaps_ = TapsFor(place.rows);
}

PictureScaler::Taps PictureScaler::TapsFor(const Stretch& stretch) {
  Taps taps;
  const int dest = std::max(0, stretch.dest);
  // Equal or enlarging axes stay nearest: one tap of weight 1, so AreaCopy's total for that axis
  // is 1.
  taps.averages = stretch.source > 0 && dest > 0 && dest < stretch.source;
  // Each picture pixel's weights add up to high - low, which is source, so this is their sum.
  taps.total = taps.averages ? static_cast<std::uint32_t>(stretch.source) : 1;
  for (int i = 0; i < dest; ++i) {
    taps.start.push_back(static_cast<int>(taps.weights.size()));
    if (!taps.averages) {
      taps.first.push_back(stretch.SourceOf(i));
      taps.weights.push_back(1);
      continue;
    }
    // Picture pixel i covers [i * source, (i + 1) * source) and canvas pixel s covers
    // [s * dest, (s + 1) * dest), both in 1/dest canvas pixels.
    const std::int64_t low = static_cast<std::int64_t>(i) * stretch.source;
    const std::int64_t high = low + stretch.source;
    const int first = static_cast<int>(low / dest);
    taps.first.push_back(first);
    for (std::int64_t s = first; s * dest < high; ++s)
      taps.weights.push_back(
          static_cast<std::uint32_t>(std::min(high, (s + 1) * dest) - std::max(low, s * dest)));
  }
  // The closing entry lets AreaCopy read start[i + 1] for the last picture pixel.
  taps.start.push_back(static_cast<int>(taps.weights.size()));
  return taps;
}

PixelRect PictureScaler::WindowRectOf(const PixelRect& canvasRect) const {
  if (picture_.Empty()) return {};
  const PixelRect inCanvas =
      Intersection(canvasRect, {0, 0, place_.columns.source, place_.rows.source});
  if (inCanvas.Empty()) return {};
  // An averaging axis also reaches the picture pixel that covers the start of the
  // rectangle's first canvas pixel; its end is the one First already gives.
  const auto firstReached = [](const Stretch& stretch, const Taps& taps, int s) {
    // Averaging takes floor(s * dest / source): with source 3, dest 2, canvas pixel 1 starts in
    // picture pixel 0, which First (a ceiling, giving 1) would miss.
    return taps.averages
               ? static_cast<int>(static_cast<std::int64_t>(s) * stretch.dest / stretch.source)
               : stretch.First(s);
  };
  // Both modes end at First(right), the ceiling of right * dest / source, which keeps any picture
  // pixel partly covered.
  const PixelRect scaled{
      place_.canvasLeft + firstReached(place_.columns, columnTaps_, inCanvas.left),
      place_.canvasTop + firstReached(place_.rows, rowTaps_, inCanvas.top),
      place_.canvasLeft + place_.columns.First(inCanvas.right),
      place_.canvasTop + place_.rows.First(inCanvas.bottom)};
  const PixelRect shown = Intersection(scaled, picture_);
  return shown.Empty() ? PixelRect{} : shown;
}

void PictureScaler::Copy(const Canvas& canvas, const PixelRect& rect, Color* out,
                         std::size_t pitch) const {
  // A canvas of another size than the placement's source writes nothing, leaving `out` as it was.
  if (rect.Empty() || canvas.Width() != place_.columns.source ||
      canvas.Height() != place_.rows.source)
    return;
  if (columnTaps_.averages || rowTaps_.averages) {
    AreaCopy(canvas, rect, out, pitch);
    return;
  }
  const std::size_t width = static_cast<std::size_t>(rect.Width());
  // rect must lie inside PictureRect, so this offset and the width after it stay within
  // columnSource_.
  const int* columns = columnSource_.data() + (rect.left - place_.canvasLeft);
  const Color* pixels = canvas.Pixels().data();
  for (int y = rect.top; y < rect.bottom;) {
    const int sourceRow = place_.rows.SourceOf(y - place_.canvasTop);
    const Color* source = pixels + static_cast<std::size_t>(sourceRow) * canvas.Width();
    Color* first = out + static_cast<std::size_t>(y - rect.top) * pitch;
    for (std::size_t i = 0; i < width; ++i) first[i] = source[columns[i]];
    // The window rows up to the next canvas row's first one sample this row too.
    const int end = std::min(rect.bottom, place_.canvasTop + place_.rows.First(sourceRow + 1));
    for (++y; y < end; ++y)
      std::memcpy(out + static_cast<std::size_t>(y - rect.top) * pitch, first,
                  width * sizeof(Color));
  }
}

void PictureScaler::AreaCopy(const Canvas& canvas, const PixelRect& rect, Color* out,
                             std::size_t pitch) const {
  const Color* pixels = canvas.Pixels().data();
  const std::size_t width = static_cast<std::size_t>(canvas.Width());
  // Weights are at most source and dest below 2^16, so a channel's sum stays in 64 bits.
  const std::uint64_t total = static_cast<std::uint64_t>(columnTaps_.total) * rowTaps_.total;
  for (int y = rect.top; y < rect.bottom; ++y) {
    const std::size_t row = static_cast<std::size_t>(y - place_.canvasTop);
    Color* target = out + static_cast<std::size_t>(y - rect.top) * pitch;
    for (int x = rect.left; x < rect.right; ++x) {
      const std::size_t column = static_cast<std::size_t>(x - place_.canvasLeft);
      std::uint64_t red = 0, green = 0, blue = 0;
      for (int r = rowTaps_.start[row]; r < rowTaps_.start[row + 1]; ++r) {
        const std::size_t sourceRow =
            static_cast<std::size_t>(rowTaps_.first[row] + (r - rowTaps_.start[row]));
        // A picture pixel's taps are consecutive canvas pixels from first, so c - start indexes
        // from this pointer.
        const Color* source = pixels + sourceRow * width + columnTaps_.first[column];
        const std::uint64_t rowWeight = rowTaps_.weights[static_cast<std::size_t>(r)];
        for (int c = columnTaps_.start[column]; c < columnTaps_.start[column + 1]; ++c) {
          const Color pixel = source[c - columnTaps_.start[column]];
          const std::uint64_t weight = rowWeight * columnTaps_.weights[static_cast<std::size_t>(c)];
          red += weight * ((pixel >> 16) & 0xFF);
          green += weight * ((pixel >> 8) & 0xFF);
          blue += weight * (pixel & 0xFF);
        }
      }
      // Rounded to the nearest level.
      const auto level = [total](std::uint64_t sum) {
        // Adds half of total before dividing: with total 4, a sum of 6 (1.5) gives 14 / 8 = 1, and
        // a sum of 7 gives 18 / 8 = 2.
        return static_cast<Color>((2 * sum + total) / (2 * total));
      };
      // Only the low 24 bits are built, so the top byte of every averaged pixel is zero.
      target[x - rect.left] = level(red) << 16 | level(green) << 8 | level(blue);
    }
  }
}

void MergeRects(std::vector<PixelRect>& rects, long long slackPixels) {
  // A merge grows rects[i], which can now reach rectangles already passed over, so passes repeat
  // until one merges nothing.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < rects.size(); ++i) {
      for (std::size_t j = i + 1; j < rects.size();) {
        const PixelRect& a = rects[i];
        const PixelRect& b = rects[j];
        const PixelRect both = Union(a, b);
        const long long covered = Area(a) + Area(b) - Area(Intersection(a, b));
        // Slack is the area the union adds beyond the two: side-by-side 10x10 squares at x 0 and
        // 10 add nothing and merge even at slack 0.
        if (Area(both) - covered <= slackPixels) {
          rects[i] = both;
          // The last rectangle moves into slot j, so order is not kept and j is not advanced,
          // which lets that moved rectangle be tested too.
          rects[j] = rects.back();
          rects.pop_back();
          merged = true;
        } else {
          ++j;
        }
      }
    }
  }
}

long long MergeAllowance(const WindowPlacement& place) {
  if (place.columns.source <= 0 || place.rows.source <= 0) return 0;
  // Window pixels per canvas pixel: a 640x480 canvas shown at 1280x960 gives 4, an allowance of
  // 256.
  const double scale = static_cast<double>(place.columns.dest) / place.columns.source *
                       place.rows.dest / place.rows.source;
  return std::llround(kPutCostCanvasPixels * std::max(scale, 0.0));
}

}  // namespace vortex
