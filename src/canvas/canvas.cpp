#include "canvas/canvas.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <optional>

#include "canvas/curve_raster.h"
#include "canvas/line_raster.h"
#include "canvas/raster_surface.h"

namespace vortex {

// The operations' pixel work.
using namespace raster;

namespace {

// Past this many separate rectangles the two whose union adds the fewest pixels are
// joined: presenting a little more beats tracking many small pieces, but a bounding
// box of them all could be most of the screen.
constexpr std::size_t kMaxDirtyRects = 32;

// Asks for the cache line of `pixel` ahead of its use (to be written).
inline void Prefetch(const Color* pixel) {
#if defined(__GNUC__)
  __builtin_prefetch(pixel, 1);
#else
  (void)pixel;
#endif
}

// A box's corners snapped and in order, each edge at most one pixel outside the
// canvas; both corners are part of the box. None when a coordinate is not finite.
struct BoxEdges {
  int left, top, right, bottom;
};
std::optional<BoxEdges> SnappedBox(float x1, float y1, float x2, float y2, int width, int height) {
  const double ax = Snap(x1), ay = Snap(y1), bx = Snap(x2), by = Snap(y2);
  if (!AllFinite(ax, ay, bx, by)) return std::nullopt;
  return BoxEdges{ClampToEdge(std::min(ax, bx), width), ClampToEdge(std::min(ay, by), height),
                  ClampToEdge(std::max(ax, bx), width), ClampToEdge(std::max(ay, by), height)};
}
long long AreaOf(const PixelRect& r) { return static_cast<long long>(r.Width()) * r.Height(); }

bool Touch(const PixelRect& a, const PixelRect& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

PixelRect Union(const PixelRect& a, const PixelRect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

}  // namespace

Canvas::Canvas(int width, int height, Color background)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * height_, background) {}

Canvas::Canvas(const Canvas& other)
    : width_(other.width_),
      height_(other.height_),
      pixels_((other.SettlePending(), other.pixels_)),
      dirty_(other.dirty_),
      observer_(other.observer_),
      lastArc_(other.lastArc_) {}

Canvas& Canvas::operator=(const Canvas& other) {
  if (this == &other) return *this;
  SettlePending();
  other.SettlePending();
  width_ = other.width_;
  height_ = other.height_;
  pixels_ = other.pixels_;
  dirty_ = other.dirty_;
  observer_ = other.observer_;
  lastArc_ = other.lastArc_;
  return *this;
}

Canvas::Canvas(Canvas&& other) noexcept
    : width_(other.width_),
      height_(other.height_),
      pixels_((other.SettlePending(), std::move(other.pixels_))),
      dirty_(std::move(other.dirty_)),
      observer_(other.observer_),
      lastArc_(other.lastArc_) {}

Canvas& Canvas::operator=(Canvas&& other) noexcept {
  if (this == &other) return *this;
  SettlePending();
  other.SettlePending();
  width_ = other.width_;
  height_ = other.height_;
  pixels_ = std::move(other.pixels_);
  dirty_ = std::move(other.dirty_);
  observer_ = other.observer_;
  lastArc_ = other.lastArc_;
  return *this;
}

Canvas::~Canvas() = default;

void Canvas::CarryOutPending() const {
  PendingDrawing* pending = pending_;
  pending_ = nullptr;  // what the painter now draws must not call it back
  pending->Settle();
}

void Canvas::Clear(Color color) {
  SettlePending();
  std::fill(pixels_.begin(), pixels_.end(), color);
  dirty_.clear();
  MarkDirty({0, 0, width_, height_});
}

void Canvas::Blit(const Color* source, int width, int height, int left, int top) {
  SettlePending();
  if (source == nullptr || width <= 0 || height <= 0) return;
  const std::int64_t x1 = std::max<std::int64_t>(left, 0);
  const std::int64_t x2 = std::min<std::int64_t>(std::int64_t{left} + width, width_);
  const std::int64_t y1 = std::max<std::int64_t>(top, 0);
  const std::int64_t y2 = std::min<std::int64_t>(std::int64_t{top} + height, height_);
  if (x1 >= x2 || y1 >= y2) return;
  Bounds changed;
  for (std::int64_t y = y1; y < y2; ++y) {
    const Color* from = source + static_cast<std::size_t>(y - top) * width + (x1 - left);
    Color* to = pixels_.data() + static_cast<std::size_t>(y * width_ + x1);
    const auto count = static_cast<int>(x2 - x1);
    int first = 0;
    while (first < count && to[first] == from[first]) ++first;
    if (first == count) continue;
    int last = count - 1;
    while (to[last] == from[last]) --last;
    std::copy(from + first, from + last + 1, to + first);
    changed.Add(static_cast<int>(x1) + first, static_cast<int>(y));
    changed.Add(static_cast<int>(x1) + last, static_cast<int>(y));
  }
  MarkDirty(changed.Rect());
}

void Canvas::Line(float x1, float y1, float x2, float y2, Color color) {
  SettlePending();
  Surface s{pixels_.data(), width_, height_, color, {}};
  const double ax = Snap(x1), ay = Snap(y1), bx = Snap(x2), by = Snap(y2);
  if (AllFinite(ax, ay, bx, by)) DrawLine(s, ax, ay, bx, by);
  MarkDirty(s.changed.Rect());
  Touched();
}

void Canvas::Box(float x1, float y1, float x2, float y2, Color color) {
  SettlePending();
  Surface s{pixels_.data(), width_, height_, color, {}};
  if (const auto box = SnappedBox(x1, y1, x2, y2, width_, height_)) {
    const auto [left, top, right, bottom] = *box;
    s.Row(top, left, right);
    if (bottom != top) s.Row(bottom, left, right);
    if (bottom - top >= 2) {
      s.Column(left, top + 1, bottom - 1);
      if (right != left) s.Column(right, top + 1, bottom - 1);
    }
  }
  MarkDirty(s.changed.Rect());
  Touched();
}

void Canvas::FillBox(float x1, float y1, float x2, float y2, Color color) {
  SettlePending();
  Surface s{pixels_.data(), width_, height_, color, {}};
  if (const auto box = SnappedBox(x1, y1, x2, y2, width_, height_)) {
    const int left = std::max(box->left, 0), right = std::min(box->right, width_ - 1);
    const int top = std::max(box->top, 0), bottom = std::min(box->bottom, height_ - 1);
    if (left <= right && top <= bottom) {
      // Testing a pixel reads it, and the rows of a cell the rain has not touched for a
      // while are far from the processor: asking for all of them first makes their
      // fetches overlap instead of coming one after another.
      for (int y = top; y <= bottom; ++y) {
        const Color* row = pixels_.data() + static_cast<std::size_t>(y) * width_;
        Prefetch(row + left);
        Prefetch(row + right);
      }
      for (int y = top; y <= bottom; ++y)
        Surface::FillRow(pixels_.data() + static_cast<std::size_t>(y) * width_, left, right, y,
                         color, s.changed);
    }
  }
  MarkDirty(s.changed.Rect());
  Touched();
}

void Canvas::Circle(float cx, float cy, float radius, Color color) {
  SettlePending();
  Surface s{pixels_.data(), width_, height_, color, {}};
  const double r = RoundedRadius(radius);
  CurvePlace place;
  if (PlaceCurve(Snap(cx), Snap(cy), r, r, width_, height_, place)) {
    DrawCircle(s, place, KeepAll{});
  }
  MarkDirty(s.changed.Rect());
  Touched();
}

void Canvas::Arc(float cx, float cy, float radius, float start, float end, Color color) {
  SettlePending();
  Surface s{pixels_.data(), width_, height_, color, {}};
  const double r = RoundedRadius(radius);
  CurvePlace place;
  if (AllFinite(start, end) && PlaceCurve(Snap(cx), Snap(cy), r, r, width_, height_, place)) {
    // A circle of radius 0 is its centre, which has no angle: the arc is that pixel.
    if (place.rx == 0) {
      DrawCircle(s, place, KeepAll{});
    } else {
      const ArcEnds& e = EndsOf(start, end);
      DrawCircle(s, place, ArcWindow(e.startX, e.startY, e.endX, e.endY, e.wide, e.single));
    }
  }
  MarkDirty(s.changed.Rect());
  Touched();
}

void Canvas::EllipseArc(float cx, float cy, float radius, float start, float end, float aspect,
                        Color color) {
  SettlePending();
  Surface s{pixels_.data(), width_, height_, color, {}};
  const double rx = RoundedRadius(radius);
  const double ry = RoundedRadius(static_cast<double>(aspect) * radius);
  CurvePlace place;
  if (AllFinite(start, end) && PlaceCurve(Snap(cx), Snap(cy), rx, ry, width_, height_, place)) {
    if (place.rx == 0 && place.ry == 0) {
      DrawCircle(s, place, KeepAll{});  // a single pixel, as for a circular arc
    } else {
      const ArcEnds& e = EndsOf(start, end);
      DrawEllipse(s, place, ArcWindow(e.startX, e.startY, e.endX, e.endY, e.wide, e.single));
    }
  }
  MarkDirty(s.changed.Rect());
  Touched();
}

void Canvas::Point(float x, float y, Color color) {
  SettlePending();
  Surface s{pixels_.data(), width_, height_, color, {}};
  const double px = Snap(x), py = Snap(y);
  if (px >= 0 && px < width_ && py >= 0 && py < height_) {
    s.Put(static_cast<int>(px), static_cast<int>(py), s.changed);
  }
  MarkDirty(s.changed.Rect());
  Touched();
}

std::vector<PixelRect> Canvas::TakeDirty() {
  SettlePending();
  std::vector<PixelRect> taken = dirty_;
  dirty_.clear();  // keeps the capacity for the next frame
  return taken;
}

void Canvas::MarkDirty(PixelRect rect) {
  if (rect.Empty()) return;
  // Most strokes land inside the cell their glyph just filled.
  if (!dirty_.empty() && Union(dirty_.back(), rect) == dirty_.back()) return;
  // Merging may make the grown rectangle touch another one, hence the rescan.
  for (std::size_t i = 0; i < dirty_.size();) {
    if (Touch(dirty_[i], rect)) {
      rect = Union(dirty_[i], rect);
      dirty_[i] = dirty_.back();
      dirty_.pop_back();
      i = 0;
    } else {
      ++i;
    }
  }
  dirty_.push_back(rect);
  if (dirty_.size() > kMaxDirtyRects) JoinCheapestPair();
}

void Canvas::JoinCheapestPair() {
  std::size_t first = 0, second = 1;
  long long cheapest = LLONG_MAX;
  for (std::size_t i = 0; i < dirty_.size(); ++i)
    for (std::size_t j = i + 1; j < dirty_.size(); ++j) {
      const long long added =
          AreaOf(Union(dirty_[i], dirty_[j])) - AreaOf(dirty_[i]) - AreaOf(dirty_[j]);
      if (added < cheapest) cheapest = added, first = i, second = j;
    }
  const PixelRect joined = Union(dirty_[first], dirty_[second]);
  for (const std::size_t gone : {second, first}) {
    dirty_[gone] = dirty_.back();
    dirty_.pop_back();
  }
  MarkDirty(joined);  // which also joins what the grown rectangle now touches
}

const Canvas::ArcEnds& Canvas::EndsOf(float start, float end) {
  if (start != lastArc_.start || end != lastArc_.end) {
    const double s = NormalizedAngle(start), e = NormalizedAngle(end);
    const double span = e >= s ? e - s : e - s + kTwoPi;
    lastArc_ = {
        start,    end, std::cos(s), std::sin(s), std::cos(e), std::sin(e), span > std::numbers::pi,
        span == 0};
  }
  return lastArc_;
}

void Canvas::Touched() {
  if (observer_ != nullptr) observer_->AfterDraw();
}

}  // namespace vortex
