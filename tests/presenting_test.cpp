// The toolkit-free half of presenting: what the shared desktop layer hands a backend,
// which window rectangles show the canvas rectangles, how they merge, and the
// stretched copy itself.
#include <gtest/gtest.h>

#include <vector>

#include "core/process.h"
#include "fake_desktop.h"
#include "platform/scaled_copy.h"
#include "temp_folder.h"
#include "windows/load_up.h"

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

// The shared layer hands the backend only what differs from the screen: a box drawn
// in the colours it had sends nothing, one pixel of another colour sends that pixel.
TEST(DesktopPresentTest, TheBackendGetsOnlyThePixelsThatChanged) {
  TempFolder folder;  // the screen's size reads the settings file (and may write it)
  FakeDesktop desktop({{0, 0, 800, 600}}, folder.Path() / "VortexS.txt");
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

  // An exposure sends all of it again, changed or not.
  desktop.Expose(native);
  present();
  ASSERT_EQ(native.presents, shown + 2);
  EXPECT_TRUE(native.presentedWhole);
}

// The loader's frame delay is a busy wait on the Timer: the desktop sleeps through it
// until the Timer reaches the end of the delay, and the frames keep their length.
TEST(DesktopPresentTest, TheLoaderSleepsUntilItsNextFrame) {
  TempFolder folder;
  FakeDesktop desktop({{0, 0, 800, 600}}, folder.Path() / "VortexS.txt");
  Process process(desktop);
  LoaderArt art;
  for (int i = 0; i < 5; ++i)
    art.frames[i] = {222, 62, std::vector<Color>(222 * 62, Rgb(10 * i + 1, 255, 255))};
  LoadUp loader(process, art);
  const double start = desktop.Seconds();
  loader.Form_Load(0);
  const FakeNativeWindow* window = desktop.Natives().front();
  // The first present shows the window, then one per loading frame (75).
  ASSERT_EQ(window->presentTimes.size(), 76u);
  for (std::size_t i = 2; i < window->presentTimes.size(); ++i) {
    const double length = window->presentTimes[i] - window->presentTimes[i - 1];
    EXPECT_GE(length, 0.06 - 1e-6) << "frame " << i;
    EXPECT_LE(length, 0.06 + 0.002) << "frame " << i;
  }
  const double seconds = desktop.Seconds() - start;
  EXPECT_LE(desktop.WakeUps(), 2 * 75 + 5) << "in " << seconds << " s";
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

// The slack of a merge is a fixed number of canvas pixels, in window pixels at the
// window's scale.
TEST(MergeRectsTest, TheAllowanceFollowsTheScaleOfTheWindow) {
  const struct {
    Stretch columns, rows;
    long long allowance;
  } cases[] = {
      {{800, 800}, {600, 600}, 64},     // 1:1
      {{800, 1440}, {600, 1080}, 207},  // 1.8 each way: 64 * 3.24
      {{800, 400}, {600, 300}, 16},     // halved
      {{0, 0}, {0, 0}, 0},              // nothing shown
  };
  for (const auto& c : cases) {
    WindowPlacement place;
    place.columns = c.columns;
    place.rows = c.rows;
    EXPECT_EQ(MergeAllowance(place), c.allowance) << c.columns.dest << "x" << c.rows.dest;
  }
}

}  // namespace
}  // namespace vortex
