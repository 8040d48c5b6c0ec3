#include "canvas/curve_raster.h"

#include <algorithm>
#include <cstdint>

namespace vortex::raster {
namespace {

// Radii beyond this draw nothing. It keeps the ellipse's error terms (which grow as the
// cube of the radius) inside 64 bits and bounds the work of one curve; no screen comes
// near a curve this size.
constexpr double kMaxRadius = 1 << 18;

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

// Midpoint ellipse with both regions: x steps while the slope is shallow, y steps once it
// is steep, so the outline has no gaps. The error terms are four times the ellipse
// function F(x, y) = b²x² + a²y² - a²b² at the next midpoint. `keep` sees the direction
// of each pixel's parameter angle, (x / a, y / b) scaled by a·b, with y up.
template <bool kClip, class Keep>
void EllipseOutline(Surface& s, int cx, int cy, std::int64_t a, std::int64_t b, const Keep& keep) {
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

}  // namespace

bool PlaceCurve(double cx, double cy, double rx, double ry, int width, int height,
                CurvePlace& place) {
  if (!AllFinite(cx, cy) || !(rx <= kMaxRadius) || !(ry <= kMaxRadius)) return false;
  if (cx + rx < 0 || cx - rx > width - 1 || cy + ry < 0 || cy - ry > height - 1) return false;
  place = {static_cast<int>(cx), static_cast<int>(cy), static_cast<int>(rx), static_cast<int>(ry),
           false};
  place.inside = cx - rx >= 0 && cx + rx <= width - 1 && cy - ry >= 0 && cy + ry <= height - 1;
  return true;
}

template <class Keep>
void DrawCircle(Surface& s, const CurvePlace& p, const Keep& keep) {
  if (p.inside) {
    CircleOutline<false>(s, p.cx, p.cy, p.rx, keep);
  } else {
    CircleOutline<true>(s, p.cx, p.cy, p.rx, keep);
  }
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

template void DrawCircle(Surface&, const CurvePlace&, const KeepAll&);
template void DrawCircle(Surface&, const CurvePlace&, const ArcWindow&);
template void DrawEllipse(Surface&, const CurvePlace&, const ArcWindow&);

}  // namespace vortex::raster
