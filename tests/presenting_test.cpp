// The toolkit-free half of presenting: what the shared desktop layer hands a backend,
// which window rectangles show the canvas rectangles, how they merge, and the
// stretched copy itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/process.h"
#include "fake_desktop.h"
#include "platform/scaled_copy.h"
#include "temp_folder.h"
#include "forms/load_up.h"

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

PictureScaler Placed(const ScalerCase& c) {
  WindowPlacement place;
  place.canvasLeft = c.left;
  place.canvasTop = c.top;
  place.columns = c.columns;
  place.rows = c.rows;
  PictureScaler scaler;
  scaler.Place(place, c.windowWidth, c.windowHeight);
  return scaler;
}

// The window's pixels after a copy of the whole picture.
std::vector<Color> WholePicture(const PictureScaler& scaler, const Canvas& canvas,
                                const ScalerCase& c) {
  const PixelRect picture = scaler.PictureRect();
  std::vector<Color> window(static_cast<std::size_t>(c.windowWidth) * c.windowHeight);
  scaler.Copy(canvas, picture, window.data() + picture.top * c.windowWidth + picture.left,
              static_cast<std::size_t>(c.windowWidth));
  return window;
}

// Scaling up, or not at all: whole canvas pixels, the nearest one.
TEST(PictureScalerTest, CopiesWhatStretchSamplesAndRoundsRectanglesOutward) {
  const ScalerCase cases[] = {
      {"up", 3, 2, {7, 23}, {5, 17}, 31, 23},
      {"same size", 2, 1, {7, 7}, {5, 5}, 11, 9},
      {"beyond the window", -4, -3, {7, 23}, {5, 17}, 15, 11},
      {"up by a little", 0, 0, {7, 9}, {5, 6}, 9, 6},
      {"up a lot", 1, 1, {7, 40}, {5, 23}, 42, 25},
  };
  const Canvas canvas = Numbered(7, 5);
  for (const ScalerCase& c : cases) {
    SCOPED_TRACE(c.name);
    const PictureScaler scaler = Placed(c);
    const PixelRect picture = scaler.PictureRect();
    const auto expected = [&](int x, int y) {
      return canvas.Pixel(c.columns.SourceOf(x - c.left), c.rows.SourceOf(y - c.top));
    };
    const std::vector<Color> window = WholePicture(scaler, canvas, c);
    for (int y = picture.top; y < picture.bottom; ++y)
      for (int x = picture.left; x < picture.right; ++x)
        ASSERT_EQ(window[static_cast<std::size_t>(y * c.windowWidth + x)], expected(x, y))
            << "window pixel " << x << ", " << y;
    // Every rectangle of the picture's columns, starting and ending inside a canvas
    // pixel's run or not, into rows wider than it: nothing is written past its width.
    constexpr Color kUntouched = 0xDEADBEEF;
    for (int left = picture.left; left < picture.right; ++left)
      for (int right = left + 1; right <= picture.right; ++right) {
        const PixelRect rect{left, picture.top, right, picture.bottom};
        const std::size_t pitch = static_cast<std::size_t>(rect.Width()) + 2;
        std::vector<Color> out(pitch * static_cast<std::size_t>(rect.Height()), kUntouched);
        scaler.Copy(canvas, rect, out.data(), pitch);
        for (int y = rect.top; y < rect.bottom; ++y)
          for (int x = left; x < right + 2; ++x)
            ASSERT_EQ(out[static_cast<std::size_t>(y - rect.top) * pitch +
                          static_cast<std::size_t>(x - left)],
                      x < right ? expected(x, y) : kUntouched)
                << "columns " << left << " to " << right << ", window pixel " << x << ", " << y;
      }
    // Each canvas pixel's window rectangle holds exactly the pixels that sample it.
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) {
        const PixelRect shown = scaler.WindowRectOf({x, y, x + 1, y + 1});
        for (int wy = picture.top; wy < picture.bottom; ++wy)
          for (int wx = picture.left; wx < picture.right; ++wx) {
            const bool samples =
                c.columns.SourceOf(wx - c.left) == x && c.rows.SourceOf(wy - c.top) == y;
            const bool inside =
                wx >= shown.left && wx < shown.right && wy >= shown.top && wy < shown.bottom;
            ASSERT_EQ(samples, inside)
                << "canvas " << x << ", " << y << " window " << wx << ", " << wy;
          }
      }
  }
}

// How much of canvas pixel s picture pixel i covers along one axis, out of `Total`:
// the overlap of [i, i + 1) / dest and [s, s + 1) / source when scaling down, else
// whether i samples s.
std::uint64_t Cover(const Stretch& stretch, int i, int s) {
  if (stretch.dest >= stretch.source) return stretch.SourceOf(i) == s ? 1 : 0;
  const std::int64_t low =
      std::max<std::int64_t>(std::int64_t{i} * stretch.source, std::int64_t{s} * stretch.dest);
  const std::int64_t high = std::min<std::int64_t>(std::int64_t{i + 1} * stretch.source,
                                                   std::int64_t{s + 1} * stretch.dest);
  return static_cast<std::uint64_t>(std::max<std::int64_t>(0, high - low));
}
std::uint64_t Total(const Stretch& stretch) {
  return stretch.dest >= stretch.source ? 1 : static_cast<std::uint64_t>(stretch.source);
}

// Scaling down: each window pixel is the average of every canvas pixel, weighted by
// how much of it the window pixel covers, rounded to the nearest level, channel by
// channel; an axis that is not scaled down keeps nearest sampling. Each canvas pixel's
// window rectangle holds exactly the window pixels it adds to.
TEST(PictureScalerTest, ScalingDownAveragesWhatEachWindowPixelCovers) {
  const ScalerCase cases[] = {
      {"down", 1, 1, {7, 4}, {5, 3}, 6, 5},
      {"down by a little", 0, 0, {7, 6}, {5, 4}, 6, 4},
      {"down to one pixel", 2, 2, {7, 1}, {5, 1}, 4, 4},
      {"columns down, rows up", 1, 0, {7, 3}, {5, 8}, 5, 8},
      {"beyond the window", -1, -1, {7, 5}, {5, 4}, 4, 3},
  };
  // Every channel different, so that a mixed-up channel shows.
  Canvas canvas(7, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      const Color color = static_cast<Color>((x * 37 + y * 11) % 256) << 16 |
                          static_cast<Color>((y * 59 + x * 3) % 256) << 8 |
                          static_cast<Color>((x * y * 13 + 200) % 256);
      canvas.Blit(&color, 1, 1, x, y);
    }
  for (const ScalerCase& c : cases) {
    SCOPED_TRACE(c.name);
    const PictureScaler scaler = Placed(c);
    const PixelRect picture = scaler.PictureRect();
    ASSERT_FALSE(picture.Empty());
    const std::vector<Color> window = WholePicture(scaler, canvas, c);
    const std::uint64_t total = Total(c.columns) * Total(c.rows);
    for (int wy = picture.top; wy < picture.bottom; ++wy)
      for (int wx = picture.left; wx < picture.right; ++wx) {
        std::uint64_t sums[3] = {0, 0, 0};
        for (int y = 0; y < 5; ++y)
          for (int x = 0; x < 7; ++x) {
            const std::uint64_t weight =
                Cover(c.columns, wx - c.left, x) * Cover(c.rows, wy - c.top, y);
            for (int channel = 0; channel < 3; ++channel)
              sums[channel] += weight * ((canvas.Pixel(x, y) >> (16 - 8 * channel)) & 0xFF);
          }
        Color expected = 0;
        for (int channel = 0; channel < 3; ++channel)
          expected |= static_cast<Color>((2 * sums[channel] + total) / (2 * total))
                      << (16 - 8 * channel);
        ASSERT_EQ(window[static_cast<std::size_t>(wy * c.windowWidth + wx)], expected)
            << "window pixel " << wx << ", " << wy;
      }
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) {
        const PixelRect shown = scaler.WindowRectOf({x, y, x + 1, y + 1});
        for (int wy = picture.top; wy < picture.bottom; ++wy)
          for (int wx = picture.left; wx < picture.right; ++wx) {
            const bool adds = Cover(c.columns, wx - c.left, x) * Cover(c.rows, wy - c.top, y) > 0;
            const bool inside =
                wx >= shown.left && wx < shown.right && wy >= shown.top && wy < shown.bottom;
            ASSERT_EQ(adds, inside)
                << "canvas " << x << ", " << y << " window " << wx << ", " << wy;
          }
      }
  }
}

// The settings app's preview: 800 x 600 into 300 x 200 (the picture 267 x 200). A
// one-pixel stroke, which nearest sampling keeps in only 3 columns of 8, shows in
// every row wherever it lies: a third of a window pixel wide, at worst split over
// two of them, so at least a sixth of its brightness.
TEST(PictureScalerTest, AThinStrokeStaysVisibleInASmallPreview) {
  WindowPlacement place;
  place.canvasLeft = 16;
  place.columns = {800, 267};
  place.rows = {600, 200};
  PictureScaler scaler;
  scaler.Place(place, 300, 200);
  const PixelRect picture = scaler.PictureRect();
  std::vector<Color> window(300 * 200);
  for (int column = 400; column < 408; ++column) {
    Canvas canvas(800, 600);
    canvas.FillBox(static_cast<float>(column), 0, static_cast<float>(column), 599, 0x00FF00);
    scaler.Copy(canvas, picture, window.data() + picture.left, 300);
    for (int y = 0; y < 200; ++y) {
      Color brightest = 0;
      for (int x = 0; x < 300; ++x)
        brightest =
            std::max(brightest, (window[static_cast<std::size_t>(y * 300 + x)] >> 8) & 0xFF);
      ASSERT_GE(brightest, 0xFFu / 6) << "column " << column << ", window row " << y;
      ASSERT_LT(brightest, 0xFFu) << "column " << column << ": a third of a pixel is dimmer";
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
