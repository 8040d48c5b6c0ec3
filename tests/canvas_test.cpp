/*
 * Tests the Canvas drawing primitives, its list of dirty rectangles, its draw observer, drawing
 * held back until the canvas is read, and the stamping of a captured CellImage. Most shape tests
 * draw a table of cases on a blank canvas that takes its size from an expected ASCII picture, then
 * compare the two pixel for pixel. Other tests check rules rather than pictures: an arc must equal
 * the full circle or ellipse filtered by angle, and a clipped shape must equal the same shape
 * drawn on a larger canvas. TakeDirty returns the marked rectangles and empties the list, so each
 * case takes it once before the drawing it checks.
 */
#include "canvas/canvas.h"
#include "canvas/cell_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

namespace vortex {
namespace {

// Picture shows any colour other than 0 as '#'. The canvases here start at 0, as the blank
// pictures and the Pixel(...) == 0u checks expect.
constexpr Color kPen = Rgb(0, 255, 0);
constexpr float kHalfPi = std::numbers::pi_v<float> / 2;
// These values feed the cases that must draw nothing at all, while the observer must still hear of
// each call.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// One character a pixel, '.' for the background, one line a row.
std::string Picture(const Canvas& canvas) {
  std::string out;
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) out += canvas.Pixel(x, y) == 0 ? '.' : '#';
    out += '\n';
  }
  return out;
}

// Starts from the extreme values so that the first drawn pixel replaces every field. Right and
// bottom are exclusive, so pixels at (2, 1) and (4, 3) give {2, 1, 5, 4}. With no drawn pixel, r
// keeps its extremes, and Empty() decides whether the default PixelRect is returned instead.
PixelRect Bounds(const Canvas& canvas) {
  PixelRect r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      if (canvas.Pixel(x, y) == 0) continue;
      r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1),
           std::max(r.bottom, y + 1)};
    }
  }
  return r.Empty() ? PixelRect{} : r;
}

// Puts rectangles in order by top, then left, so that the expected lists do not depend on the
// order TakeDirty hands them out.
std::vector<PixelRect> Sorted(std::vector<PixelRect> rects) {
  std::sort(rects.begin(), rects.end(), [](const PixelRect& a, const PixelRect& b) {
    return std::tie(a.top, a.left) < std::tie(b.top, b.left);
  });
  return rects;
}

struct PictureCase {
  const char* name;
  std::function<void(Canvas&)> draw;
  // Only the first row sets the width. A row of another length makes the comparison fail instead
  // of being drawn.
  std::string picture;  // also gives the canvas size
};

// Draws each case on a blank canvas the size of its picture and compares every pixel.
void ExpectPictures(const std::vector<PictureCase>& cases) {
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Five rows of ".......\n" give a width of 7, the characters before the first line feed, and a
    // height of 5, the number of line feeds.
    const auto width = static_cast<int>(c.picture.find('\n'));
    const auto height = static_cast<int>(std::count(c.picture.begin(), c.picture.end(), '\n'));
    Canvas canvas(width, height);
    c.draw(canvas);
    EXPECT_EQ(Picture(canvas), c.picture);
  }
}

// Both end points are drawn. For "shallow", from (0, 0) to (6, 2), y = x / 3 gives 0.33 → 0 at x =
// 1, 0.67 → 1 at x = 2 and 1.67 → 2 at x = 5, which is the picture's 2, 3 and 2 pixel runs.
TEST(CanvasTest, LinesIncludeBothEndsAndRoundHalvesUp) {
  ExpectPictures({
      {"horizontal", [](Canvas& c) { c.Line(1, 1, 5, 1, kPen); },
       ".......\n"
       ".#####.\n"
       ".......\n"
       ".......\n"
       ".......\n"},
      {"vertical, bottom to top", [](Canvas& c) { c.Line(3, 4, 3, 0, kPen); },
       "...#...\n"
       "...#...\n"
       "...#...\n"
       "...#...\n"
       "...#...\n"},
      {"diagonal", [](Canvas& c) { c.Line(0, 0, 4, 4, kPen); },
       "#......\n"
       ".#.....\n"
       "..#....\n"
       "...#...\n"
       "....#..\n"},
      {"shallow", [](Canvas& c) { c.Line(0, 0, 6, 2, kPen); },
       "##.....\n"
       "..###..\n"
       ".....##\n"
       ".......\n"
       ".......\n"},
      {"steep, both directions",
       [](Canvas& c) {
         c.Line(1, 0, 3, 4, kPen);
         c.Line(6, 4, 4, 0, kPen);
       },
       ".#..#..\n"
       ".#..#..\n"
       "..#..#.\n"
       "..#..#.\n"
       "...#..#\n"},
      {"a tie stays at the left end, whichever end comes first",
       [](Canvas& c) {
         // At x = 1 this line is at y = 0.5 and the pixel stays on row 0, the row of its left end.
         // The next line, drawn from right to left, is at y = 3.5 at x = 5 and lands on row 4,
         // again the row of its left end (4, 4).
         c.Line(0, 0, 2, 1, kPen);
         c.Line(6, 3, 4, 4, kPen);
       },
       "##.....\n"
       "..#....\n"
       ".......\n"
       "......#\n"
       "....##.\n"},
      {"halves round up, just below a half rounds down",
       [](Canvas& c) {
         // x -0.5 rounds up to 0, 2.49 rounds down to 2, and y 0.5 rounds up to 1, which gives row
         // 1's "###". The next line's x, just below 0.5, rounds to column 0, and the point (6.4,
         // 3.5) lands at (6, 4).
         c.Line(-0.5f, 0.5f, 2.49f, 0.5f, kPen);
         c.Line(0.49999997f, 2, 0.49999997f, 4, kPen);
         c.Point(6.4f, 3.5f, kPen);
       },
       ".......\n"
       "###....\n"
       "#......\n"
       "#......\n"
       "#.....#\n"},
  });
}

// Corners may come in any order. A box with equal y values becomes one row, and a fill with equal
// x values becomes one column: FillBox(6, 4, 6, 1) covers x 6, rows 1 to 4.
TEST(CanvasTest, BoxesIncludeBothCornersInEitherOrder) {
  const std::string outline =
      ".......\n"
      ".#####.\n"
      ".#...#.\n"
      ".#####.\n"
      ".......\n";
  const std::string filled =
      ".......\n"
      ".#####.\n"
      ".#####.\n"
      ".#####.\n"
      ".......\n";
  ExpectPictures({
      {"box", [](Canvas& c) { c.Box(1, 1, 5, 3, kPen); }, outline},
      {"box, corners swapped", [](Canvas& c) { c.Box(5, 3, 1, 1, kPen); }, outline},
      {"box, other diagonal", [](Canvas& c) { c.Box(5, 1, 1, 3, kPen); }, outline},
      {"fill", [](Canvas& c) { c.FillBox(1, 1, 5, 3, kPen); }, filled},
      {"fill, corners swapped", [](Canvas& c) { c.FillBox(5, 3, 1, 1, kPen); }, filled},
      {"fill, other diagonal", [](Canvas& c) { c.FillBox(1, 3, 5, 1, kPen); }, filled},
      {"flat box and thin fill",
       [](Canvas& c) {
         c.Box(1, 0, 5, 0, kPen);
         c.FillBox(6, 4, 6, 1, kPen);
       },
       ".#####.\n"
       "......#\n"
       "......#\n"
       "......#\n"
       "......#\n"},
  });
}

TEST(CanvasTest, CirclesAndArcs) {
  const std::string ring =
      "..###..\n"
      ".#...#.\n"
      ".#...#.\n"
      ".#...#.\n"
      "..###..\n";
  // Angles run counterclockwise from the right with y up. A start greater than the end wraps
  // through 0, so 6 to 3 gives the upper half. An arc whose radius rounds to 0 is just its centre
  // pixel.
  ExpectPictures({
      {"radius 0", [](Canvas& c) { c.Circle(3, 2, 0, kPen); },
       ".......\n"
       ".......\n"
       "...#...\n"
       ".......\n"
       ".......\n"},
      {"radius 2", [](Canvas& c) { c.Circle(3, 2, 2, kPen); }, ring},
      {"radius -2.4 rounds to 2", [](Canvas& c) { c.Circle(3, 2, -2.4f, kPen); }, ring},
      {"arc of radius 0 is its centre", [](Canvas& c) { c.Arc(3, 2, 0.3f, 1, 2, kPen); },
       ".......\n"
       ".......\n"
       "...#...\n"
       ".......\n"
       ".......\n"},
      {"quarter from 0 to pi/2", [](Canvas& c) { c.Arc(4, 3, 3, 0, kHalfPi, kPen); },
       "....##...\n"
       "......#..\n"
       ".......#.\n"
       ".......#.\n"
       ".........\n"
       ".........\n"
       ".........\n"},
      {"6 to 3 runs through 0: the upper half", [](Canvas& c) { c.Arc(4, 3, 3, 6, 3, kPen); },
       "...###...\n"
       "..#...#..\n"
       ".#.....#.\n"
       ".......#.\n"
       ".........\n"
       ".........\n"
       ".........\n"},
      {"3 to 0.5 runs through 0: the lower half and a little",
       [](Canvas& c) { c.Arc(4, 3, 3, 3, 0.5f, kPen); },
       ".........\n"
       ".........\n"
       ".......#.\n"
       ".#.....#.\n"
       ".#.....#.\n"
       "..#...#..\n"
       "...###...\n"},
      {"1.5 to 5: more than half a turn", [](Canvas& c) { c.Arc(4, 3, 3, 1.5f, 5, kPen); },
       "...##....\n"
       "..#......\n"
       ".#.......\n"
       ".#.......\n"
       ".#.......\n"
       "..#......\n"
       "...##....\n"},
  });
}

// The vertical radius is the radius times the aspect, rounded: 5 × 0.2 gives 1. The flat cases are
// therefore a row at cy ± 1 with a stray pixel at the end where the ellipse turns.
TEST(CanvasTest, EllipseArcs) {
  ExpectPictures({
      {"aspect 0.2, upper", [](Canvas& c) { c.EllipseArc(6, 2, 5, 6, 3, 0.2f, kPen); },
       ".............\n"
       "..#########..\n"
       "...........#.\n"
       ".............\n"
       ".............\n"},
      {"aspect 0.2, lower", [](Canvas& c) { c.EllipseArc(6, 2, 5, 3, 6, 0.2f, kPen); },
       ".............\n"
       ".............\n"
       ".#...........\n"
       "..#########..\n"
       ".............\n"},
      {"steep sides have no gaps", [](Canvas& c) { c.EllipseArc(2, 3, 1, 0, 6.28f, 3, kPen); },
       "..#..\n"
       ".#.#.\n"
       ".#.#.\n"
       ".#.#.\n"
       ".#.#.\n"
       ".#.#.\n"
       "..#..\n"},
      // A radius of 0 leaves a run; a pixel is kept when either parameter angle that
      // lands on it is in the arc.
      {"flat: vertical radius rounds to 0",
       [](Canvas& c) {
         // The angles 0 to pi/2 carry x = 3 + 2 cos t from 5 back to 3, which gives row 1's "###"
         // at columns 3 to 5.
         c.EllipseArc(3, 1, 2, 0, kHalfPi, 0.2f, kPen);
         c.EllipseArc(3, 3, 2, 3, 6, 0.2f, kPen);
       },
       ".......\n"
       "...###.\n"
       ".......\n"
       ".####..\n"
       ".......\n"},
      {"upright: horizontal radius rounds to 0",
       [](Canvas& c) { c.EllipseArc(3, 2, 0.4f, 0, kHalfPi, 5, kPen); },
       "...#...\n"
       "...#...\n"
       "...#...\n"
       ".......\n"
       ".......\n"},
  });
}

// fmod keeps the sign of its input, so negative angles are moved up by one turn: -1 becomes about
// 5.283.
double NormalizedAngle(double a) {
  a = std::fmod(a, 2 * std::numbers::pi);
  return a < 0 ? a + 2 * std::numbers::pi : a;
}

bool InArc(double angle, float start, float end) {
  const double a = NormalizedAngle(angle), s = NormalizedAngle(start), e = NormalizedAngle(end);
  return s <= e ? s <= a && a <= e : a >= s || a <= e;
}

struct AngleRange {
  float start, end;
};

// The ranges cover a plain quarter, ranges that wrap through 0, negative ends, ends past 2 pi, a
// zero-width range and a very narrow one.
const AngleRange kAngleRanges[] = {{0, kHalfPi}, {6, 3},  {3, 0.5f}, {1.5f, 5},  {-1, 7},
                                   {7, -1},      {-6, -3}, {0, 0},    {4, 4.001f}, {5, 1}};

// The arc is the circle's pixels whose angle atan2(up, right) lies in the range.
TEST(CanvasTest, ArcKeepsTheCirclePixelsWithinItsAngles) {
  // Each radius is tested on its own full circle, centred at (10, 10), which serves as the
  // reference for every range.
  for (const float radius : {1.f, 2.f, 3.f, 5.f, 8.f}) {
    Canvas circle(21, 21);
    circle.Circle(10, 10, radius, kPen);
    for (const AngleRange& range : kAngleRanges) {
      SCOPED_TRACE(testing::Message() << "r " << radius << " from " << range.start << " to "
                                      << range.end);
      Canvas arc(21, 21);
      arc.Arc(10, 10, radius, range.start, range.end, kPen);
      for (int y = 0; y < 21; ++y) {
        for (int x = 0; x < 21; ++x) {
          // The pixel's angle is taken from the centre with y flipped to point up (10 - y),
          // matching the angle sense of Arc.
          const bool expected =
              circle.Pixel(x, y) != 0 && InArc(std::atan2(10.0 - y, x - 10.0), range.start, range.end);
          ASSERT_EQ(arc.Pixel(x, y) != 0, expected) << x << "," << y;
        }
      }
    }
  }
}

// The elliptical arc is the full ellipse's pixels whose parameter angle lies in the range.
TEST(CanvasTest, EllipseArcKeepsTheEllipsePixelsWithinItsAngles) {
  for (const float aspect : {0.2f, 0.5f, 1.7f, 3.f}) {
    constexpr float kRadius = 5;
    // The whole ellipse: the sliver of angles left out holds no pixel at this size.
    Canvas ellipse(41, 41);
    ellipse.EllipseArc(20, 20, kRadius, 0, 6.2831f, aspect, kPen);
    // ry is rounded the way EllipseArc rounds it: aspect 0.5 gives 2.5 → 3, 1.7 gives 8.5 → 9, and
    // 3 gives 15.
    const double rx = kRadius, ry = std::round(static_cast<double>(aspect) * kRadius);
    for (const AngleRange& range : kAngleRanges) {
      SCOPED_TRACE(testing::Message() << "aspect " << aspect << " from " << range.start << " to "
                                      << range.end);
      Canvas arc(41, 41);
      arc.EllipseArc(20, 20, kRadius, range.start, range.end, aspect, kPen);
      for (int y = 0; y < 41; ++y) {
        for (int x = 0; x < 41; ++x) {
          // The parameter angle divides each offset by its radius first. Pixel (25, 20) gives
          // atan2(0, 1) = 0, and (20, 17) with ry 3 gives pi/2.
          const double t = std::atan2((20.0 - y) / ry, (x - 20.0) / rx);
          const bool expected = ellipse.Pixel(x, y) != 0 && InArc(t, range.start, range.end);
          ASSERT_EQ(arc.Pixel(x, y) != 0, expected) << x << "," << y;
        }
      }
    }
  }
}

// Clipping only drops pixels: a shape drawn across any edge of a small canvas sets exactly
// the pixels it sets in the same place on a canvas big enough to hold all of it, and the
// dirty rectangle is the bounding box of what it set.
TEST(CanvasTest, ClippingDropsOnlyThePixelsOutside) {
  using Shape = std::function<void(Canvas&, float, float)>;
  const std::vector<std::pair<const char*, Shape>> shapes = {
      {"shallow line", [](Canvas& c, float x, float y) { c.Line(x - 4, y - 3, x + 4, y + 2, kPen); }},
      {"steep line", [](Canvas& c, float x, float y) { c.Line(x + 1, y - 4, x - 2, y + 4, kPen); }},
      {"horizontal line", [](Canvas& c, float x, float y) { c.Line(x + 4, y, x - 4, y, kPen); }},
      {"vertical line", [](Canvas& c, float x, float y) { c.Line(x, y - 4, x, y + 4, kPen); }},
      {"box", [](Canvas& c, float x, float y) { c.Box(x - 3, y + 2, x + 3, y - 2, kPen); }},
      {"fill", [](Canvas& c, float x, float y) { c.FillBox(x + 2, y - 3, x - 2, y + 3, kPen); }},
      {"circle", [](Canvas& c, float x, float y) { c.Circle(x, y, 4, kPen); }},
      {"arc", [](Canvas& c, float x, float y) { c.Arc(x, y, 4, 6, 3, kPen); }},
      {"ellipse arc", [](Canvas& c, float x, float y) { c.EllipseArc(x, y, 4, 3, 6, 0.5f, kPen); }},
      {"steep ellipse arc",
       [](Canvas& c, float x, float y) { c.EllipseArc(x, y, 1, 0, 6.28f, 4, kPen); }},
      {"flat ellipse arc",
       [](Canvas& c, float x, float y) { c.EllipseArc(x, y, 3, 0, 2, 0.1f, kPen); }},
      {"point", [](Canvas& c, float x, float y) { c.Point(x, y, kPen); }},
  };
  // Every shape reaches at most 4 pixels from (x, y). With x + 10 in 5..21 and y + 10 in 5..19,
  // the shape always lies wholly inside the 27 × 25 big canvas, so only the small canvas clips.
  constexpr int kWidth = 7, kHeight = 5, kMargin = 10;
  for (const auto& [name, shape] : shapes) {
    // Positions put the shape wholly outside, across an edge, or wholly inside, on each side of
    // the small canvas.
    for (const float x : {-5.f, -2.f, 3.f, 6.f, 11.f}) {
      for (const float y : {-5.f, -2.f, 2.f, 4.f, 9.f}) {
        SCOPED_TRACE(testing::Message() << name << " at " << x << "," << y);
        Canvas small(kWidth, kHeight), big(kWidth + 2 * kMargin, kHeight + 2 * kMargin);
        shape(small, x, y);
        shape(big, x + kMargin, y + kMargin);
        for (int py = 0; py < kHeight; ++py) {
          for (int px = 0; px < kWidth; ++px) {
            ASSERT_EQ(small.Pixel(px, py), big.Pixel(px + kMargin, py + kMargin)) << px << "," << py;
          }
        }
        // Each small canvas starts blank and gets one shape, so its dirty list must be exactly the
        // bounding box of what landed, or nothing.
        const PixelRect drawn = Bounds(small);
        EXPECT_EQ(small.TakeDirty(), drawn.Empty() ? std::vector<PixelRect>{}
                                                   : std::vector<PixelRect>{drawn});
      }
    }
  }
}

TEST(CanvasTest, AbsurdCoordinatesClipOrDrawNothing) {
  const std::string blank =
      ".......\n"
      ".......\n"
      ".......\n"
      ".......\n"
      ".......\n";
  // Coordinates far past the canvas must clip to the same pixels a short line would set. The long
  // diagonal matches the 5-pixel diagonal of the line test, and the far slanted line matches
  // "shallow".
  ExpectPictures({
      {"huge horizontal line", [](Canvas& c) { c.Line(-1e30f, 2, 1e30f, 2, kPen); },
       ".......\n"
       ".......\n"
       "#######\n"
       ".......\n"
       ".......\n"},
      {"huge vertical line", [](Canvas& c) { c.Line(3, 1e30f, 3, -1e30f, kPen); },
       "...#...\n"
       "...#...\n"
       "...#...\n"
       "...#...\n"
       "...#...\n"},
      {"long diagonal", [](Canvas& c) { c.Line(-1e7f, -1e7f, 1e7f, 1e7f, kPen); },
       "#......\n"
       ".#.....\n"
       "..#....\n"
       "...#...\n"
       "....#..\n"},
      {"far slanted line", [](Canvas& c) { c.Line(-3e9f, -1e9f, 3e9f, 1e9f, kPen); },
       "##.....\n"
       "..###..\n"
       ".....##\n"
       ".......\n"
       ".......\n"},
      {"huge fill", [](Canvas& c) { c.FillBox(1e30f, -1e30f, -1e30f, 1e30f, kPen); },
       "#######\n"
       "#######\n"
       "#######\n"
       "#######\n"
       "#######\n"},
      {"huge box has its edges outside", [](Canvas& c) { c.Box(-1e30f, -1e30f, 1e30f, 1e30f, kPen); },
       blank},
      {"huge wide box", [](Canvas& c) { c.Box(-1e30f, 1, 1e30f, 3, kPen); },
       ".......\n"
       "#######\n"
       ".......\n"
       "#######\n"
       ".......\n"},
      {"not a number or infinite",
       [](Canvas& c) {
         // Each call has one argument that is NaN or infinite, and each must leave the canvas
         // blank. This includes FillBox from -inf to inf, while the 1e30 fill covers everything.
         c.Line(kNaN, 0, 4, 4, kPen);
         c.Line(0, 0, kInf, 0, kPen);
         c.Box(0, 0, 4, -kInf, kPen);
         c.FillBox(0, kNaN, 4, 4, kPen);
         c.FillBox(-kInf, -kInf, kInf, kInf, kPen);
         c.Circle(3, 2, kNaN, kPen);
         c.Circle(kInf, 2, 1, kPen);
         c.Arc(3, 2, 2, kNaN, 1, kPen);
         c.Arc(3, 2, 2, 0, kInf, kPen);
         c.EllipseArc(3, 2, 2, 0, 1, kInf, kPen);
         c.EllipseArc(3, 2, 2, 0, 1, kNaN, kPen);
         c.Point(kNaN, 1, kPen);
       },
       blank},
      {"huge curves and far points",
       [](Canvas& c) {
         // Huge radii and aspects put every curve pixel off the canvas. (-1, 2) and (3, 5) lie
         // just past the left and bottom edges of the 7 × 5 canvas.
         c.Circle(3, 2, 1e30f, kPen);
         c.Circle(-1e30f, 2, 2, kPen);
         c.Arc(3, 1e30f, 2, 0, 1, kPen);
         c.EllipseArc(3, 2, 2, 0, 1, 1e30f, kPen);
         c.EllipseArc(3, 2, 1e30f, 0, 1, 0.2f, kPen);
         c.Point(1e30f, 2, kPen);
         c.Point(-1, 2, kPen);
         c.Point(3, 5, kPen);
       },
       blank},
  });
}

TEST(CanvasTest, ConstructorClampsSizeAndFillsBackground) {
  // The third argument fills every pixel: 3 × 2 gives six values of 0x123456.
  Canvas canvas(3, 2, 0x123456);
  EXPECT_EQ(canvas.Pixels(), std::vector<Color>(6, 0x123456));

  // A negative width becomes 0 while the height stays 5. With no pixels, Clear, fills and circles
  // change nothing and mark nothing.
  Canvas empty(-4, 5);
  EXPECT_EQ(empty.Width(), 0);
  EXPECT_EQ(empty.Height(), 5);
  empty.Clear(kPen);
  empty.FillBox(-10, -10, 10, 10, kPen);
  empty.Circle(0, 0, 3, kPen);
  EXPECT_TRUE(empty.Pixels().empty());
  EXPECT_TRUE(empty.TakeDirty().empty());
}

TEST(CanvasTest, DirtyRectanglesMergeWhenTheyTouch) {
  Canvas canvas(20, 10);
  canvas.Point(1, 1, kPen);
  // (1, 1) and (2, 2) touch at a corner and join into {1, 1, 3, 3}. The line's {10, 5, 13, 6} and
  // the point at (5, 8) stay separate.
  canvas.Point(2, 2, kPen);  // touches the first at a corner
  canvas.Line(10, 5, 12, 5, kPen);
  canvas.Point(5, 8, kPen);
  EXPECT_EQ(Sorted(canvas.TakeDirty()),
            (std::vector<PixelRect>{{1, 1, 3, 3}, {10, 5, 13, 6}, {5, 8, 6, 9}}));
  EXPECT_TRUE(canvas.TakeDirty().empty());

  // A rectangle touching two others joins all three (the line's first pixel has its
  // colour already, the others change).
  canvas.Point(0, 0, kPen);
  canvas.Point(4, 0, kPen);
  // The line's rectangle {1, 1, 4, 2} touches {0, 0, 1, 1} and {4, 0, 5, 1} at corners, so all
  // three join into {0, 0, 5, 2}.
  canvas.Line(1, 1, 3, 1, Rgb(1, 2, 3));
  EXPECT_EQ(canvas.TakeDirty(), (std::vector<PixelRect>{{0, 0, 5, 2}}));
}

TEST(CanvasTest, ManyDirtyRectanglesJoinTheClosestPairFirst) {
  for (const int count : {32, 33}) {
    SCOPED_TRACE(count);
    Canvas canvas(200, 3);
    // Points two pixels apart, but the first two only one apart: those join.
    for (int i = 0; i < count; ++i) canvas.Point(i == 0 ? 1.f : static_cast<float>(3 * i), 1, kPen);
    const std::vector<PixelRect> dirty = Sorted(canvas.TakeDirty());
    // 32 separate rectangles are kept as they are. A 33rd forces one join, of the closest pair,
    // giving {1, 1, 4, 2}, with the rest at 3 × (i + 1).
    if (count == 32) {
      EXPECT_EQ(dirty.size(), 32u);
    } else {
      ASSERT_EQ(dirty.size(), 32u);
      EXPECT_EQ(dirty[0], (PixelRect{1, 1, 4, 2}));
      for (std::size_t i = 1; i < dirty.size(); ++i) {
        const int x = 3 * static_cast<int>(i + 1);
        EXPECT_EQ(dirty[i], (PixelRect{x, 1, x + 1, 2}));
      }
    }
  }
}

// A pixel written in the colour it has is no change: each operation marks only the
// bounding box of the pixels whose colour it changed, where a filled row (and so a
// horizontal line) counts whole once any of its pixels changed.
TEST(CanvasTest, OnlyPixelsThatChangeColourAreMarked) {
  constexpr Color kOther = Rgb(255, 255, 255);
  const struct {
    const char* name;
    std::function<void(Canvas&)> before, draw;
    std::vector<PixelRect> marked;
  } cases[] = {
      {"fill over the same colour",
       [](Canvas& c) { c.FillBox(0, 0, 8, 6, kPen); },
       [](Canvas& c) { c.FillBox(1, 1, 7, 5, kPen); },
       {}},
      {"fill over two odd pixels",
       [](Canvas& c) {
         // The odd pixels sit on rows 1 and 4. Refilling marks rows 1 to 4 across the full width
         // 9, {0, 1, 9, 5}, because a changed row counts whole.
         c.FillBox(0, 0, 8, 6, kPen);
         c.Point(2, 1, kOther);
         c.Point(5, 4, kOther);
       },
       [](Canvas& c) { c.FillBox(0, 0, 8, 6, kPen); },
       {{0, 1, 9, 5}}},
      {"line partly over its colour",
       [](Canvas& c) { c.Line(0, 2, 4, 2, kPen); },
       [](Canvas& c) { c.Line(0, 2, 7, 2, kPen); },
       {{0, 2, 8, 3}}},
      {"column partly over its colour",
       [](Canvas& c) { c.Line(3, 2, 3, 6, kPen); },
       [](Canvas& c) { c.Line(3, 0, 3, 6, kPen); },
       {{3, 0, 4, 2}}},
      {"slanted line drawn again",
       [](Canvas& c) { c.Line(0, 0, 8, 5, kPen); },
       [](Canvas& c) { c.Line(0, 0, 8, 5, kPen); },
       {}},
      {"box drawn again",
       [](Canvas& c) { c.Box(1, 1, 6, 4, kPen); },
       [](Canvas& c) { c.Box(1, 1, 6, 4, kPen); },
       {}},
      {"circle and arc drawn again",
       [](Canvas& c) {
         c.Circle(4, 3, 2, kPen);
         c.EllipseArc(4, 3, 3, 0, 3, 0.5f, kPen);
       },
       [](Canvas& c) {
         c.Circle(4, 3, 2, kPen);
         c.EllipseArc(4, 3, 3, 0, 3, 0.5f, kPen);
       },
       {}},
      {"point of another colour",
       [](Canvas& c) { c.Point(6, 5, kPen); },
       [](Canvas& c) {
         c.Point(6, 5, kPen);
         c.Point(1, 1, kOther);
       },
       {{1, 1, 2, 2}}},
      {"blit of what is there but one pixel",
       [](Canvas& c) { c.FillBox(0, 0, 8, 6, kPen); },
       [](Canvas& c) {
         std::vector<Color> block(4 * 3, kPen);
         // Index 6 is row 1, column 2 of the 4-wide block. Placed at (3, 2), it is canvas pixel
         // (5, 3), the only one that changes, hence {5, 3, 6, 4}.
         block[6] = kOther;  // (2, 1) of the block
         c.Blit(block.data(), 4, 3, 3, 2);
       },
       {{5, 3, 6, 4}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(9, 7);
    c.before(canvas);
    // Discards the marks of the setup so that only the drawing under test is compared. The line
    // case marks all of x 0..7 on its row, and the column case marks only y 0..1.
    canvas.TakeDirty();
    c.draw(canvas);
    EXPECT_EQ(Sorted(canvas.TakeDirty()), c.marked);
  }
}

TEST(CanvasTest, ClearAndBlitChangePixelsAndMarkThem) {
  Canvas canvas(7, 5);
  canvas.Point(1, 1, kPen);
  // Clear marks the whole canvas, {0, 0, 7, 5}.
  canvas.Clear(0);
  EXPECT_EQ(canvas.TakeDirty(), (std::vector<PixelRect>{{0, 0, 7, 5}}));

  const Color block[] = {1, 2, 3, 4, 5, 6};  // 3 wide, 2 high
  // Placed at (-1, 4), the block's first row lands on x -1..1 of row 4 and its second row falls
  // below the canvas. What remains is (0, 4) = 2 and (1, 4) = 3.
  canvas.Blit(block, 3, 2, -1, 4);
  EXPECT_EQ(canvas.Pixel(0, 4), 2u);
  EXPECT_EQ(canvas.Pixel(1, 4), 3u);
  EXPECT_EQ(Bounds(canvas), (PixelRect{0, 4, 2, 5}));
  EXPECT_EQ(canvas.TakeDirty(), (std::vector<PixelRect>{{0, 4, 2, 5}}));

  // Only the block's first column fits, at x 6: 1 at row 3 and 4 at row 4.
  canvas.Blit(block, 3, 2, 6, 3);
  EXPECT_EQ(canvas.Pixel(6, 3), 1u);
  EXPECT_EQ(canvas.Pixel(6, 4), 4u);
  EXPECT_EQ(canvas.TakeDirty(), (std::vector<PixelRect>{{6, 3, 7, 5}}));

  // Offsets near the int limits must not overflow. At x -3 the block's columns -3..-1 all lie left
  // of the canvas, so both blits set and mark nothing.
  canvas.Blit(block, 3, 2, INT_MAX - 1, INT_MIN + 1);
  canvas.Blit(block, 3, 2, -3, 0);
  EXPECT_TRUE(canvas.TakeDirty().empty());
}

class CountingObserver : public DrawObserver {
 public:
  void AfterDraw() override { ++count; }
  int count = 0;
};

TEST(CanvasTest, ObserverHearsEachDrawingOperationOnce) {
  Canvas canvas(7, 5);
  CountingObserver observer;
  canvas.SetObserver(&observer);
  // Each operation on the canvas, wholly outside it, and with a coordinate not a number.
  for (const float x : {3.f, -100.f, kNaN}) {
    canvas.Line(x, 1, 5, 1, kPen);
    canvas.Box(x, 1, 5, 3, kPen);
    canvas.FillBox(x, 1, 5, 3, kPen);
    canvas.Circle(x, 2, 2, kPen);
    canvas.Arc(x, 2, 2, 0, 1, kPen);
    canvas.EllipseArc(x, 2, 2, 0, 1, 0.2f, kPen);
    canvas.Point(x, 2, kPen);
  }
  canvas.Line(-1e30f, -1e30f, 1e30f, 1e30f, kPen);
  // 7 operations for each of the 3 x values, plus the huge line, give 22. Each is heard whether it
  // drew, fell outside or had a NaN coordinate.
  EXPECT_EQ(observer.count, 22);

  const Color block[] = {1};
  canvas.Clear(0);
  canvas.Blit(block, 1, 1, 0, 0);
  // Clear and Blit do not notify the observer.
  EXPECT_EQ(observer.count, 22);
}

}  // namespace
}  // namespace vortex

namespace vortex {
namespace {

// Held-back drawing: one pixel it sets when settled.
struct HeldPixel : PendingDrawing {
  explicit HeldPixel(Canvas& c) : canvas(c) {}
  // Counts its calls so the tests can see that the held drawing is carried out once, then draws
  // its pixel through the ordinary drawing path.
  void Settle() override {
    ++settled;
    canvas.Point(1, 1, kPen);
  }
  Canvas& canvas;
  int settled = 0;
};

struct Counter : DrawObserver {
  void AfterDraw() override { ++count; }
  int count = 0;
};

// CountHeldBack tells the observer at once but does not settle the drawing. Whatever reads the
// canvas, copies it or draws on it next must settle it first. Pixels()[5] on a 4-wide canvas is
// (1, 1).
TEST(HeldBackDrawingTest, IsCountedAtOnceAndCarriedOutByWhateverReadsOrDrawsNext) {
  const std::vector<std::pair<const char*, std::function<bool(Canvas&)>>> readers = {
      {"Pixel", [](Canvas& c) { return c.Pixel(1, 1) == kPen; }},
      {"Pixels", [](Canvas& c) { return c.Pixels()[5] == kPen; }},
      {"Dirty", [](Canvas& c) { return c.Dirty() == std::vector<PixelRect>{{1, 1, 2, 2}}; }},
      {"TakeDirty", [](Canvas& c) { return c.TakeDirty() == std::vector<PixelRect>{{1, 1, 2, 2}}; }},
      {"a copy", [](Canvas& c) { return Canvas(c).Pixel(1, 1) == kPen; }},
      {"a later drawing", [](Canvas& c) {
         c.Point(1, 1, Rgb(1, 2, 3));  // drawn after the held pixel, so it stays
         return c.Pixel(1, 1) == Rgb(1, 2, 3);
       }},
  };
  for (const auto& [name, read] : readers) {
    Canvas canvas(4, 3);
    Counter counter;
    canvas.SetObserver(&counter);
    HeldPixel held(canvas);
    canvas.CountHeldBack(held);
    EXPECT_EQ(counter.count, 1) << name;
    EXPECT_EQ(held.settled, 0) << name;
    EXPECT_TRUE(read(canvas)) << name;
    EXPECT_EQ(held.settled, 1) << name;
    // A second read must not settle the same drawing again.
    canvas.Pixels();
    EXPECT_EQ(held.settled, 1) << name << ": settled once";
  }
}

TEST(HeldBackDrawingTest, AReplacedCanvasHasItCarriedOutFirst) {
  Canvas canvas(4, 3);
  HeldPixel held(canvas);
  canvas.CountHeldBack(held);
  // Settle draws through the reference held in HeldPixel, which after the assignment names the new
  // canvas. A (1, 1) of 0 therefore shows the drawing was settled into the old contents before
  // they were replaced.
  canvas = Canvas(2, 2);
  EXPECT_EQ(held.settled, 1);
  EXPECT_EQ(canvas.Pixel(1, 1), 0u);
}

TEST(StampTest, CopiesRunsInThePalettesColoursClippedAndMarksWhatChanged) {
  // A 3 x 2 picture with a hole and a pixel left of its origin:  x.#  (row -1: "#" at -1)
  Canvas picture(5, 3, 0);
  picture.Point(0, 0, 3);
  picture.Point(2, 1, 1);
  picture.Point(4, 1, 2);
  picture.Point(2, 2, 4);
  // The captured bounds are those of the set pixels, taken relative to (1, 1): pixel (0, 0)
  // becomes (-1, -1) and (4, 1) becomes (3, 0). The 4 runs are single pixels, because the hole at
  // (3, 1) splits row 1.
  const CellImage image = CellImage::Capture(picture, 0, 1, 1);
  EXPECT_EQ(image.bounds, (PixelRect{-1, -1, 4, 2}));
  EXPECT_EQ(image.runs.size(), 4u);

  const Color palette[CellImage::kColors] = {0, Rgb(1, 1, 1), Rgb(2, 2, 2), Rgb(3, 3, 3), Rgb(4, 4, 4)};
  Canvas canvas(4, 3, 0);
  canvas.TakeDirty();
  // Placed at (0, 1), relative (1, 0) lands at (1, 1) and picks palette entry 1, (3, 0) lands at
  // (3, 1) with entry 2, (1, 1) lands at (1, 2) with entry 4, and (-1, -1) would land at (-1, 0),
  // which is clipped. That leaves 9 of the 12 pixels at 0.
  canvas.Stamp(image, 0, 1, palette);
  EXPECT_EQ(canvas.Pixel(1, 1), Rgb(1, 1, 1));
  EXPECT_EQ(canvas.Pixel(3, 1), Rgb(2, 2, 2));
  EXPECT_EQ(canvas.Pixel(1, 2), Rgb(4, 4, 4));
  EXPECT_EQ(canvas.Pixel(2, 1), 0u);                                    // the hole
  EXPECT_EQ(std::count(canvas.Pixels().begin(), canvas.Pixels().end(), 0u), 9);  // (-1, 0) clipped
  EXPECT_EQ(canvas.TakeDirty(), (std::vector<PixelRect>{{1, 1, 4, 3}}));
  canvas.Stamp(image, 0, 1, palette);
  EXPECT_TRUE(canvas.TakeDirty().empty());  // the same colours again change nothing
}

}  // namespace
}  // namespace vortex
