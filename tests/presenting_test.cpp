// The toolkit-free half of presenting: which canvas pixels changed, what the shared
// desktop layer hands a backend, which window rectangles show them, how they merge,
// and the stretched copy itself.
#include <gtest/gtest.h>

#include <vector>

#include "fake_desktop.h"
#include "platform/changed_pixels.h"
#include "platform/scaled_copy.h"

namespace vortex {
namespace {

// Every pixel different, so a copy from the wrong row or column shows.
Canvas Numbered(int width, int height) {
  Canvas canvas(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Color color = static_cast<Color>(y * 100 + x + 1);
      canvas.Blit(&color, 1, 1, x, y);
    }
  canvas.TakeDirty();
  return canvas;
}

void SetPixel(Canvas& canvas, int x, int y, Color color) { canvas.Blit(&color, 1, 1, x, y); }

struct Point {
  int x, y;
};

TEST(ChangedPixelsTest, NarrowsDirtyRectanglesToRunsOfChangedRowsInsideTheCanvas) {
  const struct {
    const char* name;
    std::vector<Point> whitened;
    std::vector<PixelRect> dirty, found;
  } cases[] = {
      // Rows 3 and 4 unchanged: a second run.
      {"two runs", {{2, 1}, {5, 2}, {4, 5}}, {{0, 0, 9, 7}}, {{2, 1, 6, 3}, {4, 5, 5, 6}}},
      {"clipped, empty, unchanged",
       {{0, 0}, {8, 6}},
       {{-5, -5, 1, 1}, {3, 3, 4, 4}, {8, 6, 20, 20}, {4, 4, 2, 2}},
       {{0, 0, 1, 1}, {8, 6, 9, 7}}},
      {"outside every dirty rectangle", {{1, 1}}, {{3, 3, 5, 5}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas = Numbered(9, 7);
    ChangedPixels changed;
    changed.Reset(canvas);
    for (const Point& p : c.whitened) SetPixel(canvas, p.x, p.y, 0xFFFFFF);
    std::vector<PixelRect> found;
    changed.Find(canvas, c.dirty, found);
    EXPECT_EQ(found, c.found);
  }
}

TEST(ChangedPixelsTest, WhatWasFoundIsTakenIntoTheCopy) {
  Canvas canvas = Numbered(9, 7);
  ChangedPixels changed;
  changed.Reset(canvas);
  SetPixel(canvas, 1, 1, canvas.Pixel(1, 1));  // drawn again as it was
  SetPixel(canvas, 2, 1, 0xFFFFFF);
  std::vector<PixelRect> found;
  changed.Find(canvas, {{0, 0, 9, 7}}, found);
  EXPECT_EQ(found, (std::vector<PixelRect>{{2, 1, 3, 2}}));
  found.clear();
  changed.Find(canvas, {{0, 0, 9, 7}}, found);
  EXPECT_TRUE(found.empty());
  EXPECT_TRUE(changed.Fits(canvas));
  EXPECT_FALSE(changed.Fits(Canvas(7, 9)));
}

// The shared layer hands the backend only what differs from the screen: a box drawn
// in the colours it had sends nothing, one pixel of another colour sends that pixel.
TEST(DesktopPresentTest, TheBackendGetsOnlyThePixelsThatChanged) {
  FakeDesktop desktop({{0, 0, 800, 600}}, "unused");
  auto window = desktop.CreateWindow({"", Rgb(0, 0, 0)}, nullptr);
  window->Move(0, 0, desktop.ScreenWidthTwips(), desktop.ScreenHeightTwips());
  window->Show();
  FakeNativeWindow& native = *desktop.Natives().front();
  EXPECT_TRUE(native.presentedWhole);
  const int shown = native.presents;
  auto present = [&] {  // the second yield presents even while frames come
    desktop.DoEvents();
    desktop.DoEvents();
  };

  Canvas& canvas = window->Surface();
  canvas.FillBox(10, 10, 200, 100, Rgb(0, 0, 0));
  present();
  EXPECT_EQ(native.presents, shown) << "drawn as it was: nothing to send";

  canvas.FillBox(10, 10, 200, 100, Rgb(0, 0, 0));
  canvas.Point(50, 40, Rgb(0, 255, 0));
  present();
  ASSERT_EQ(native.presents, shown + 1);
  EXPECT_FALSE(native.presentedWhole);
  EXPECT_EQ(native.presentedRects, (std::vector<PixelRect>{{50, 40, 51, 41}}));
}

struct ScalerCase {
  const char* name;
  int left, top;
  Stretch columns, rows;
  int windowWidth, windowHeight;
};

TEST(PictureScalerTest, CopiesWhatStretchSamplesAndRoundsRectanglesOutward) {
  const ScalerCase cases[] = {
      {"up", 3, 2, {7, 23}, {5, 17}, 31, 23},
      {"same size", 2, 1, {7, 7}, {5, 5}, 11, 9},
      {"down", 1, 1, {7, 4}, {5, 3}, 6, 5},
      {"beyond the window", -4, -3, {7, 23}, {5, 17}, 15, 11},
  };
  const Canvas canvas = Numbered(7, 5);
  for (const ScalerCase& c : cases) {
    SCOPED_TRACE(c.name);
    WindowPlacement place;
    place.canvasLeft = c.left;
    place.canvasTop = c.top;
    place.columns = c.columns;
    place.rows = c.rows;
    PictureScaler scaler;
    scaler.Place(place, c.windowWidth, c.windowHeight);
    const PixelRect picture = scaler.PictureRect();
    std::vector<Color> window(static_cast<std::size_t>(c.windowWidth) * c.windowHeight);
    scaler.Copy(canvas, picture, window.data() + picture.top * c.windowWidth + picture.left,
                static_cast<std::size_t>(c.windowWidth));
    for (int y = picture.top; y < picture.bottom; ++y)
      for (int x = picture.left; x < picture.right; ++x)
        ASSERT_EQ(window[static_cast<std::size_t>(y * c.windowWidth + x)],
                  canvas.Pixel(c.columns.SourceOf(x - c.left), c.rows.SourceOf(y - c.top)))
            << "window pixel " << x << ", " << y;
    // Each canvas pixel's window rectangle holds exactly the pixels that sample it.
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) {
        const PixelRect shown = scaler.WindowRectOf({x, y, x + 1, y + 1});
        for (int wy = picture.top; wy < picture.bottom; ++wy)
          for (int wx = picture.left; wx < picture.right; ++wx) {
            const bool samples = c.columns.SourceOf(wx - c.left) == x &&
                                 c.rows.SourceOf(wy - c.top) == y;
            const bool inside = wx >= shown.left && wx < shown.right && wy >= shown.top &&
                                wy < shown.bottom;
            ASSERT_EQ(samples, inside) << "canvas " << x << ", " << y << " window " << wx
                                       << ", " << wy;
          }
      }
  }
}

TEST(MergeRectsTest, MergesWhatCostsLittleAndKeepsFarRectanglesApart) {
  const struct {
    const char* name;
    std::vector<PixelRect> rects, merged;
  } cases[] = {
      {"overlapping", {{0, 0, 10, 10}, {5, 5, 15, 15}}, {{0, 0, 15, 15}}},
      {"side by side", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 20, 10}}},
      {"far apart", {{0, 0, 10, 10}, {500, 500, 510, 510}}, {{0, 0, 10, 10}, {500, 500, 510, 510}}},
      {"a chain", {{0, 0, 10, 10}, {40, 0, 50, 10}, {10, 0, 40, 10}}, {{0, 0, 50, 10}}},
      {"one inside another", {{0, 0, 100, 100}, {10, 10, 20, 20}}, {{0, 0, 100, 100}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PixelRect> rects = c.rects;
    MergeRects(rects, 64);
    EXPECT_EQ(rects, c.merged);
  }
}

}  // namespace
}  // namespace vortex
