// Canvas: a window's pixels and the seven drawing operations of the glyph painter.
//
// Contract:
// - Pixels are 32-bit 0x00RRGGBB, row-major, width * height, owned by the canvas.
// - Coordinates and radii are single-precision window pixels, x right, y down.
//   A coordinate names the pixel it rounds to, halves rounding up: floor(v + 0.5).
// - One-pixel solid pen that replaces what it covers. Lines include both end points;
//   rectangles include both corners (all four edges); circles and arcs are unfilled.
// - Every operation clips to the canvas: nothing is ever written outside it.
// - Each operation records the bounding rectangle of the pixels it changed (see
//   TakeDirty): a pixel written in the colour it had is no change, so the list tells
//   a presenter what differs from the canvas it last took the list of. It then tells
//   the observer, if any, that one drawing operation ran.
// - A painter may hold drawing back (see PendingDrawing): every read of the pixels or
//   of the changed rectangles, and every drawing, first has it carried out, so what
//   the canvas shows is always what was drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vortex {

struct CellImage;

using Color = std::uint32_t;  // 0x00RRGGBB

constexpr Color Rgb(int r, int g, int b) {
  return (static_cast<Color>(r & 0xFF) << 16) | (static_cast<Color>(g & 0xFF) << 8) |
         static_cast<Color>(b & 0xFF);
}

struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  bool Empty() const { return right <= left || bottom <= top; }
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  PixelRect Moved(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Told once per drawing operation; the paced backends advance their virtual clock here.
class DrawObserver {
 public:
  virtual ~DrawObserver() = default;
  virtual void AfterDraw() = 0;
};

// Drawing counted on a canvas but held back by a painter, to be carried out when the
// canvas is next read or drawn on.
class PendingDrawing {
 public:
  virtual ~PendingDrawing() = default;
  // Draws everything held back, without counting it again.
  virtual void Settle() = 0;
};

class Canvas {
 public:
  Canvas(int width, int height, Color background = 0);
  // A copy, or a canvas replaced, has what was held back drawn first.
  Canvas(const Canvas& other);
  Canvas& operator=(const Canvas& other);
  Canvas(Canvas&& other) noexcept;
  Canvas& operator=(Canvas&& other) noexcept;
  ~Canvas();

  int Width() const { return width_; }
  int Height() const { return height_; }
  Color Pixel(int x, int y) const {
    SettlePending();
    return pixels_[static_cast<std::size_t>(y) * width_ + x];
  }
  const std::vector<Color>& Pixels() const {
    SettlePending();
    return pixels_;
  }

  // Fills the whole canvas without counting as a drawing operation (window background);
  // marks all of it.
  void Clear(Color color);
  // Copies a width * height block of pixels with its top-left corner at (left, top),
  // clipped; used for picture boxes. Not a drawing operation of the painter.
  void Blit(const Color* source, int width, int height, int left, int top);

  void Line(float x1, float y1, float x2, float y2, Color color);
  void Box(float x1, float y1, float x2, float y2, Color color);
  void FillBox(float x1, float y1, float x2, float y2, Color color);
  void Circle(float cx, float cy, float radius, Color color);
  // Counter-clockwise on screen from angle `start` to angle `end` (radians, 0 right,
  // pi/2 up); an end below the start runs through angle 0.
  void Arc(float cx, float cy, float radius, float start, float end, Color color);
  // As Arc on an ellipse with horizontal radius `radius` and vertical radius
  // `aspect * radius`; the angles are the ellipse's parameter.
  void EllipseArc(float cx, float cy, float radius, float start, float end, float aspect,
                  Color color);
  void Point(float x, float y, Color color);

  // Copies a cell picture of palette indices with its origin at (left, top), clipped:
  // each pixel of the picture becomes palette[index] (CellImage::kColors of them).
  // Not a drawing operation: the painter that holds drawing back counted the
  // operations it stands for already.
  void Stamp(const CellImage& image, int left, int top, const Color* palette);

  // The rectangles changed since the last call, merged; empties the list.
  std::vector<PixelRect> TakeDirty();
  // The same list in place, for a presenter that allocates nothing per frame; it
  // stays until ClearDirty.
  const std::vector<PixelRect>& Dirty() const {
    SettlePending();
    return dirty_;
  }
  void ClearDirty() {
    SettlePending();
    dirty_.clear();
  }

  void SetObserver(DrawObserver* observer) { observer_ = observer; }
  DrawObserver* Observer() const { return observer_; }

  // Counts one drawing operation that `pending` holds back (it is told to carry it
  // out when the canvas is next read or drawn on): the observer hears of it now.
  void CountHeldBack(PendingDrawing& pending) {
    pending_ = &pending;
    Touched();
  }
  // Has the held-back drawing carried out now.
  void SettlePending() const {
    if (pending_ != nullptr) CarryOutPending();
  }

 private:
  // An arc's end angles made ready for the per-pixel test: their unit directions (y up)
  // and whether the arc spans more than half a turn or no angle at all. The last one is
  // kept because a glyph's arcs repeat their angles, and the sines cost more than a
  // small arc's pixels.
  struct ArcEnds {
    float start = 0, end = 0;
    double startX = 1, startY = 0, endX = 1, endY = 0;
    bool wide = false, single = true;
  };

  void MarkDirty(PixelRect rect);
  void CarryOutPending() const;
  void JoinCheapestPair();
  void Touched();
  const ArcEnds& EndsOf(float start, float end);

  int width_;
  int height_;
  std::vector<Color> pixels_;
  std::vector<PixelRect> dirty_;
  DrawObserver* observer_ = nullptr;
  mutable PendingDrawing* pending_ = nullptr;
  ArcEnds lastArc_;
};

}  // namespace vortex
