#include "platform/scaled_copy.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vortex {
namespace {

// A put costs about as much as sending this many more canvas pixels.
constexpr double kPutCostCanvasPixels = 64;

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
  windowWidth_ = std::max(0, windowWidth);
  windowHeight_ = std::max(0, windowHeight);
  const bool empty = place.columns.source <= 0 || place.columns.dest <= 0 ||
                     place.rows.source <= 0 || place.rows.dest <= 0;
  picture_ = empty ? PixelRect{}
                   : Intersection({place.canvasLeft, place.canvasTop,
                                   place.canvasLeft + place.columns.dest,
                                   place.canvasTop + place.rows.dest},
                                  {0, 0, windowWidth_, windowHeight_});
  if (picture_.Empty()) picture_ = {};
  columnSource_.resize(static_cast<std::size_t>(std::max(0, place.columns.dest)));
  for (int x = 0; x < place.columns.dest; ++x)
    columnSource_[static_cast<std::size_t>(x)] = place.columns.SourceOf(x);
}

PixelRect PictureScaler::WindowRectOf(const PixelRect& canvasRect) const {
  if (picture_.Empty()) return {};
  const PixelRect inCanvas =
      Intersection(canvasRect, {0, 0, place_.columns.source, place_.rows.source});
  if (inCanvas.Empty()) return {};
  const PixelRect scaled{place_.canvasLeft + place_.columns.First(inCanvas.left),
                         place_.canvasTop + place_.rows.First(inCanvas.top),
                         place_.canvasLeft + place_.columns.First(inCanvas.right),
                         place_.canvasTop + place_.rows.First(inCanvas.bottom)};
  const PixelRect shown = Intersection(scaled, picture_);
  return shown.Empty() ? PixelRect{} : shown;
}

void PictureScaler::Copy(const Canvas& canvas, const PixelRect& rect, Color* out,
                         std::size_t pitch) const {
  if (rect.Empty() || canvas.Width() != place_.columns.source ||
      canvas.Height() != place_.rows.source)
    return;
  const std::size_t width = static_cast<std::size_t>(rect.Width());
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

void MergeRects(std::vector<PixelRect>& rects, long long slackPixels) {
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < rects.size(); ++i) {
      for (std::size_t j = i + 1; j < rects.size();) {
        const PixelRect& a = rects[i];
        const PixelRect& b = rects[j];
        const PixelRect both = Union(a, b);
        const long long covered = Area(a) + Area(b) - Area(Intersection(a, b));
        if (Area(both) - covered <= slackPixels) {
          rects[i] = both;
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
  const double scale = static_cast<double>(place.columns.dest) / place.columns.source *
                       place.rows.dest / place.rows.source;
  return std::llround(kPutCostCanvasPixels * std::max(scale, 0.0));
}

}  // namespace vortex
