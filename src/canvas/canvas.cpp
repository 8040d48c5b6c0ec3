#include "canvas/canvas.h"

#include "canvas/cell_image.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <optional>

namespace vortex {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Radii beyond this draw nothing. It keeps the ellipse's error terms (which grow as the
// cube of the radius) inside 64 bits and bounds the work of one curve; no screen comes
// near a curve this size.
constexpr double kMaxRadius = 1 << 18;

// Line end points farther out than this are first cut to the canvas in floating point,
// so that the exact integer walk never overflows. Only absurd inputs get there.
constexpr double kFarCoordinate = 1 << 29;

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

// The pixel a coordinate names, halves rounding up. Computed in double so that a float
// just below .5 does not round up on the way.
double Snap(float v) { return std::floor(static_cast<double>(v) + 0.5); }

template <class... T>
bool AllFinite(T... values) {
  return (std::isfinite(values) && ...);
}

// A snapped rectangle corner moved to at most one pixel outside the canvas, which keeps
// every edge that matters where it is and makes the conversion to int safe.
int ClampToEdge(double v, int size) {
  return static_cast<int>(std::clamp(v, -1.0, static_cast<double>(size)));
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

// The bounding box of the pixels one operation changed.
struct Bounds {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;

  void Add(int x, int y) {
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  // Written so that it compiles to conditional moves: whether a pixel changes is as
  // good as random, and a mispredicted branch per pixel would cost more than the pixel.
  void AddIf(bool yes, int x, int y) {
    left = std::min(left, yes ? x : INT_MAX);
    right = std::max(right, yes ? x : INT_MIN);
    top = std::min(top, yes ? y : INT_MAX);
    bottom = std::max(bottom, yes ? y : INT_MIN);
  }
  void Include(const Bounds& other) {
    left = std::min(left, other.left);
    right = std::max(right, other.right);
    top = std::min(top, other.top);
    bottom = std::max(bottom, other.bottom);
  }
  PixelRect Rect() const {
    if (left > right) return {};
    return {left, top, right + 1, bottom + 1};
  }
};

// The pixels and pen of one drawing operation, and the pixels it changed: a pixel
// written in the colour it has already is no change, so what the rain draws again as
// it was never reaches the screen.
struct Surface {
  Color* pixels;
  int width;
  int height;
  Color color;
  Bounds changed;

  bool Contains(std::int64_t x, std::int64_t y) const {
    return x >= 0 && x < width && y >= 0 && y < height;
  }
  // Per-pixel loops pass bounds of their own: kept in registers, they are not reloaded
  // after every pixel store as a member that the stores might alias would be.
  void Put(int x, int y, Bounds& bounds) {
    Color& pixel = pixels[static_cast<std::size_t>(y) * width + x];
    const bool changes = pixel != color;
    pixel = color;
    bounds.AddIf(changes, x, y);
  }
  // Both ends included, in either order; clips.
  void Row(std::int64_t y, std::int64_t x1, std::int64_t x2) {
    if (y < 0 || y >= height) return;
    const std::int64_t left = std::max<std::int64_t>(std::min(x1, x2), 0);
    const std::int64_t right = std::min<std::int64_t>(std::max(x1, x2), width - 1);
    if (left > right) return;
    FillRow(pixels + static_cast<std::size_t>(y) * width, static_cast<int>(left),
            static_cast<int>(right), static_cast<int>(y), color, changed);
  }
  void Column(std::int64_t x, std::int64_t y1, std::int64_t y2) {
    if (x < 0 || x >= width) return;
    const std::int64_t top = std::max<std::int64_t>(std::min(y1, y2), 0);
    const std::int64_t bottom = std::min<std::int64_t>(std::max(y1, y2), height - 1);
    if (top > bottom) return;
    Bounds bounds;
    Color* p = pixels + static_cast<std::size_t>(top) * width + x;
    for (std::int64_t y = top; y <= bottom; ++y, p += width) {
      const bool changes = *p != color;
      *p = color;
      bounds.AddIf(changes, static_cast<int>(x), static_cast<int>(y));
    }
    changed.Include(bounds);
  }

  // Sets row[left..right] to `color`; when any pixel of it was another colour, adds
  // the row to `bounds`. One pass that tests as it writes, with no branch on the
  // pixels: a cell is narrow, and the stretch that really changed would cost a search.
  static void FillRow(Color* row, int left, int right, int y, Color color, Bounds& bounds) {
    Color differs = 0;
    for (int x = left; x <= right; ++x) {
      differs |= row[x] ^ color;
      row[x] = color;
    }
    bounds.AddIf(differs != 0, left, y);
    bounds.AddIf(differs != 0, right, y);
  }
};

// Cuts the segment to the rectangle and snaps the new ends to pixels; false when nothing
// of it is inside. Each cut moves an end lying beyond one edge onto it, interpolating from
// the end that stays, so once one end is near the canvas the rest is computed from it.
bool CutSegment(double& x1, double& y1, double& x2, double& y2, double left, double top,
                double right, double bottom) {
  const auto cut = [](double& u1, double& v1, double& u2, double& v2, double limit,
                      bool keepAbove) {
    const bool out1 = keepAbove ? u1 < limit : u1 > limit;
    const bool out2 = keepAbove ? u2 < limit : u2 > limit;
    if (out1 && out2) return false;
    if (out1) {
      v1 = v2 + (v1 - v2) * ((limit - u2) / (u1 - u2));
      u1 = limit;
    } else if (out2) {
      v2 = v1 + (v2 - v1) * ((limit - u1) / (u2 - u1));
      u2 = limit;
    }
    return true;
  };
  if (!cut(x1, y1, x2, y2, left, true) || !cut(x1, y1, x2, y2, right, false) ||
      !cut(y1, x1, y2, x2, top, true) || !cut(y1, x1, y2, x2, bottom, false)) {
    return false;
  }
  x1 = std::floor(x1 + 0.5);
  y1 = std::floor(y1 + 0.5);
  x2 = std::floor(x2 + 0.5);
  y2 = std::floor(y2 + 0.5);
  return true;
}

// Bresenham from (a0, m0) to (a0 + major, m0 + step * minor), major > 0 and >= minor, in
// axes where a is the major coordinate. The minor coordinate at each step is written in
// closed form, rounding halves back toward the start as the classic error term does, so
// the walk can begin at the canvas edge instead of at a far end point.
template <class Plot>
void WalkLine(std::int64_t a0, std::int64_t m0, std::int64_t major, std::int64_t minor,
              int step, int aSize, int mSize, Plot plot) {
  const std::int64_t aFirst = std::max<std::int64_t>(a0, 0);
  const std::int64_t aLast = std::min<std::int64_t>(a0 + major, aSize - 1);
  if (aFirst > aLast) return;
  const std::int64_t twiceMajor = 2 * major;
  const std::int64_t numerator = 2 * (aFirst - a0) * minor + major - 1;
  std::int64_t m = m0 + step * (numerator / twiceMajor);
  std::int64_t error = numerator % twiceMajor;
  for (std::int64_t a = aFirst; a <= aLast; ++a) {
    if (m >= 0 && m < mSize) {
      plot(static_cast<int>(a), static_cast<int>(m));
    } else if (step > 0 ? m >= mSize : m < 0) {
      return;  // left the canvas and moving away from it
    }
    error += 2 * minor;
    if (error >= twiceMajor) {
      error -= twiceMajor;
      m += step;
    }
  }
}

void DrawLine(Surface& s, double x1, double y1, double x2, double y2) {
  if (y1 == y2) {
    s.Row(ClampToEdge(y1, s.height), ClampToEdge(x1, s.width), ClampToEdge(x2, s.width));
    return;
  }
  if (x1 == x2) {
    s.Column(ClampToEdge(x1, s.width), ClampToEdge(y1, s.height), ClampToEdge(y2, s.height));
    return;
  }
  if (std::max({std::fabs(x1), std::fabs(y1), std::fabs(x2), std::fabs(y2)}) > kFarCoordinate &&
      !CutSegment(x1, y1, x2, y2, -2, -2, s.width + 1, s.height + 1)) {
    return;
  }
  auto ax = static_cast<std::int64_t>(x1), ay = static_cast<std::int64_t>(y1);
  auto bx = static_cast<std::int64_t>(x2), by = static_cast<std::int64_t>(y2);
  const std::int64_t dx = std::abs(bx - ax), dy = std::abs(by - ay);
  if (dx == 0 && dy == 0) {  // a far line cut down to one pixel
    if (s.Contains(ax, ay)) s.Put(static_cast<int>(ax), static_cast<int>(ay), s.changed);
    return;
  }
  Bounds changed;
  // Walking from the end with the smaller major coordinate makes a line and its reverse
  // the same pixels.
  if (dx >= dy) {
    if (ax > bx) std::swap(ax, bx), std::swap(ay, by);
    WalkLine(ax, ay, dx, dy, by > ay ? 1 : -1, s.width, s.height,
             [&](int x, int y) { s.Put(x, y, changed); });
  } else {
    if (ay > by) std::swap(ax, bx), std::swap(ay, by);
    WalkLine(ay, ax, dy, dx, bx > ax ? 1 : -1, s.height, s.width,
             [&](int y, int x) { s.Put(x, y, changed); });
  }
  s.changed.Include(changed);
}

double NormalizedAngle(double angle) {
  double a = std::fmod(angle, kTwoPi);
  if (a < 0) a += kTwoPi;
  return a < kTwoPi ? a : 0;  // a tiny negative angle can round up to a full turn
}

// The part of a full turn from the start direction counter-clockwise to the end
// direction, tested on direction vectors with cross products instead of an atan2 per
// pixel.
class ArcWindow {
 public:
  ArcWindow(double sx, double sy, double ex, double ey, bool wide, bool single)
      : sx_(sx), sy_(sy), ex_(ex), ey_(ey), wide_(wide), single_(single) {}

  // (x, y) is a direction with y up.
  bool operator()(double x, double y) const {
    // More than half a turn: inside unless strictly inside the rest of the turn.
    if (wide_) return !(Cross(ex_, ey_, x, y) > 0 && Cross(x, y, sx_, sy_) > 0);
    // Half a turn or less: both half planes. With no span at all they also meet in the
    // opposite direction, which the dot product rules out.
    return Cross(sx_, sy_, x, y) >= 0 && Cross(x, y, ex_, ey_) >= 0 &&
           (!single_ || sx_ * x + sy_ * y > 0);
  }

 private:
  static double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

  double sx_, sy_, ex_, ey_;
  bool wide_, single_;
};

struct KeepAll {
  bool operator()(double, double) const { return true; }
};

// Where a curve lands: its integer centre and radii, and whether it lies wholly inside
// the canvas (then no pixel needs a clip test).
struct CurvePlace {
  int cx, cy, rx, ry;
  bool inside;
};

bool PlaceCurve(double cx, double cy, double rx, double ry, int width, int height,
                CurvePlace& place) {
  if (!AllFinite(cx, cy) || !(rx <= kMaxRadius) || !(ry <= kMaxRadius)) return false;
  if (cx + rx < 0 || cx - rx > width - 1 || cy + ry < 0 || cy - ry > height - 1) return false;
  place = {static_cast<int>(cx), static_cast<int>(cy), static_cast<int>(rx),
           static_cast<int>(ry), false};
  place.inside = cx - rx >= 0 && cx + rx <= width - 1 && cy - ry >= 0 && cy + ry <= height - 1;
  return true;
}

double RoundedRadius(double radius) { return std::floor(std::fabs(radius) + 0.5); }

// Midpoint circle, eight octants from one. `keep` sees each pixel's offset with y up.
template <bool kClip, class Keep>
void CircleOutline(Surface& s, int cx, int cy, int r, const Keep& keep) {
  Bounds changed;
  const auto put = [&](int dx, int dy) {
    const int x = cx + dx, y = cy + dy;
    if constexpr (kClip) {
      if (!s.Contains(x, y)) return;
    }
    if (keep(dx, -dy)) s.Put(x, y, changed);
  };
  int x = 0, y = r, d = 1 - r;
  while (x <= y) {
    put(x, -y), put(-x, -y), put(x, y), put(-x, y);
    put(y, -x), put(-y, -x), put(y, x), put(-y, x);
    ++x;
    if (d < 0) {
      d += 2 * x + 1;
    } else {
      --y;
      d += 2 * (x - y) + 1;
    }
  }
  s.changed.Include(changed);
}

template <class Keep>
void DrawCircle(Surface& s, const CurvePlace& p, const Keep& keep) {
  if (p.inside) {
    CircleOutline<false>(s, p.cx, p.cy, p.rx, keep);
  } else {
    CircleOutline<true>(s, p.cx, p.cy, p.rx, keep);
  }
}

// Midpoint ellipse with both regions: x steps while the slope is shallow, y steps once it
// is steep, so the outline has no gaps. The error terms are four times the ellipse
// function F(x, y) = b²x² + a²y² - a²b² at the next midpoint. `keep` sees the direction
// of each pixel's parameter angle, (x / a, y / b) scaled by a·b, with y up.
template <bool kClip, class Keep>
void EllipseOutline(Surface& s, int cx, int cy, std::int64_t a, std::int64_t b,
                    const Keep& keep) {
  Bounds changed;
  const auto put = [&](std::int64_t x, std::int64_t y, double kx, double ky) {
    if constexpr (kClip) {
      if (!s.Contains(x, y)) return;
    }
    if (keep(kx, ky)) s.Put(static_cast<int>(x), static_cast<int>(y), changed);
  };
  const auto put4 = [&](std::int64_t x, std::int64_t y) {
    const auto kx = static_cast<double>(x * b), ky = static_cast<double>(y * a);
    put(cx + x, cy - y, kx, ky), put(cx - x, cy - y, -kx, ky);
    put(cx - x, cy + y, -kx, -ky), put(cx + x, cy + y, kx, -ky);
  };
  const std::int64_t a2 = a * a, b2 = b * b;
  std::int64_t x = 0, y = b;
  std::int64_t d = 4 * b2 - 4 * a2 * b + a2;  // 4F(x + 1, y - 1/2)
  bool steep = false;
  // One loop for both regions keeps a single call of put4, which the compiler inlines.
  while (y >= 0) {
    put4(x, y);
    if (!steep) {
      ++x;
      if (d < 0) {
        d += 4 * b2 * (2 * x + 1);
      } else {
        --y;
        d += 4 * b2 * (2 * x + 1) - 8 * a2 * y;
      }
      if (b2 * x >= a2 * y) {
        steep = true;
        d -= b2 * (4 * x + 3) + a2 * (4 * y - 3);  // now 4F(x + 1/2, y - 1)
      }
    } else {
      --y;
      if (d > 0) {
        d += 4 * a2 * (1 - 2 * y);
      } else {
        ++x;
        d += 8 * b2 * x + 4 * a2 * (1 - 2 * y);
      }
    }
  }
  s.changed.Include(changed);
}

// An ellipse with one radius 0 is a run of pixels. Each pixel stands for the two
// parameter angles that project onto it (t and -t when flat, t and pi - t when upright),
// so the arc keeps it when either angle is in the arc: an arc of the upper half keeps the
// same run as one of the lower half, as the limit of ever flatter ellipses would.
template <class Keep>
void FlatOutline(Surface& s, const CurvePlace& p, const Keep& keep) {
  Bounds changed;
  if (p.ry == 0) {
    const int first = std::max(p.cx - p.rx, 0), last = std::min(p.cx + p.rx, s.width - 1);
    for (int x = first; x <= last; ++x) {
      const double dx = x - p.cx, h = std::sqrt(static_cast<double>(p.rx) * p.rx - dx * dx);
      if (keep(dx, h) || keep(dx, -h)) s.Put(x, p.cy, changed);
    }
  } else {
    const int first = std::max(p.cy - p.ry, 0), last = std::min(p.cy + p.ry, s.height - 1);
    for (int y = first; y <= last; ++y) {
      const double up = p.cy - y, h = std::sqrt(static_cast<double>(p.ry) * p.ry - up * up);
      if (keep(h, up) || keep(-h, up)) s.Put(p.cx, y, changed);
    }
  }
  s.changed.Include(changed);
}

template <class Keep>
void DrawEllipse(Surface& s, const CurvePlace& p, const Keep& keep) {
  if (p.rx == 0 || p.ry == 0) {
    FlatOutline(s, p, keep);
  } else if (p.inside) {
    EllipseOutline<false>(s, p.cx, p.cy, p.rx, p.ry, keep);
  } else {
    EllipseOutline<true>(s, p.cx, p.cy, p.rx, p.ry, keep);
  }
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

void Canvas::Stamp(const CellImage& image, int left, int top, const Color* palette) {
  SettlePending();
  // A copy of its own, which the pixel stores cannot alias: read once, not per pixel.
  std::array<Color, CellImage::kColors> colors;
  std::copy(palette, palette + CellImage::kColors, colors.begin());
  Bounds changed;
  for (const CellImage::Run& run : image.runs) {
    const int y = top + run.y;
    if (y < 0 || y >= height_) continue;
    const int x1 = std::max(left + run.x, 0);
    const int x2 = std::min(left + run.x + run.length, width_);
    if (x1 >= x2) continue;
    const std::uint8_t* from = image.indices.data() + run.first + (x1 - left - run.x);
    Color* row = pixels_.data() + static_cast<std::size_t>(y) * width_;
    Color differs = 0;
    for (int x = x1; x < x2; ++x) {
      const Color color = colors[*from++];
      differs |= row[x] ^ color;
      row[x] = color;
    }
    changed.AddIf(differs != 0, x1, y);
    changed.AddIf(differs != 0, x2 - 1, y);
  }
  MarkDirty(changed.Rect());
}

CellImage CellImage::Capture(const Canvas& picture, Color untouched, int originX, int originY) {
  CellImage image;
  Bounds bounds;
  const std::vector<Color>& pixels = picture.Pixels();
  const int width = picture.Width();
  for (int y = 0; y < picture.Height(); ++y) {
    const Color* row = pixels.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width;) {
      if (row[x] == untouched) {
        ++x;
        continue;
      }
      Run run;
      run.x = static_cast<std::int16_t>(x - originX);
      run.y = static_cast<std::int16_t>(y - originY);
      run.first = static_cast<std::uint32_t>(image.indices.size());
      bounds.Add(x - originX, y - originY);
      for (; x < width && row[x] != untouched; ++x)
        image.indices.push_back(static_cast<std::uint8_t>(row[x]));
      bounds.Add(x - 1 - originX, y - originY);
      run.length = static_cast<std::uint16_t>(image.indices.size() - run.first);
      image.runs.push_back(run);
    }
  }
  image.runs.shrink_to_fit();
  image.indices.shrink_to_fit();
  image.bounds = bounds.Rect();
  return image;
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
    lastArc_ = {start, end, std::cos(s), std::sin(s), std::cos(e), std::sin(e),
                span > std::numbers::pi, span == 0};
  }
  return lastArc_;
}

void Canvas::Touched() {
  if (observer_ != nullptr) observer_->AfterDraw();
}

}  // namespace vortex
