// The X11 presenter against a real X server: the window, read back with XGetImage,
// must show the scaled copy's picture of the canvas, pixel for pixel, whether it got there
// through shared memory, the plain connection or a ring too small for one frame.
// Needs DISPLAY (tests/x11/with_xvfb.sh starts a private Xvfb); skipped without one.
#include "platform/sdl/x11_presenter.h"
#include "platform/scaled_copy.h"
#include "x11_display_test.h"

// GoogleTest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

#include <cstdlib>
#include <string>
#include <vector>

namespace vortex {
namespace {

constexpr Color kBackground = Rgb(0x12, 0x34, 0x56);
// What a window shows before anything is presented: never a colour we present.
constexpr unsigned long kUntouched = 0xFF00FF;

// Every pixel different and the picture asymmetric, so swaps, mirrors and
// off-by-ones show.
Canvas OddCanvas(int width, int height) {
  Canvas canvas(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Color color = Rgb(20 + 30 * x, 10 + 45 * y, (x * 7 + y * 13) * 5);
      canvas.Blit(&color, 1, 1, x, y);
    }
  canvas.TakeDirty();
  return canvas;
}

struct PlacementCase {
  const char* name;
  int canvasWidth, canvasHeight;
  WindowPlacement place;
  int windowWidth, windowHeight;
};

WindowPlacement Placement(int canvasLeft, int canvasTop, Stretch columns, Stretch rows) {
  WindowPlacement place;
  place.canvasLeft = canvasLeft;
  place.canvasTop = canvasTop;
  place.columns = columns;
  place.rows = rows;
  return place;
}

const PlacementCase kPlacements[] = {
    {"scaled up, margins all round", 7, 5, Placement(3, 2, {7, 23}, {5, 17}), 31, 23},
    {"unscaled", 7, 5, Placement(2, 1, {7, 7}, {5, 5}), 11, 9},
    {"scaled down", 7, 5, Placement(1, 1, {7, 4}, {5, 3}), 6, 5},
    {"picture beyond the window's top left", 7, 5, Placement(-4, -3, {7, 23}, {5, 17}), 21, 16},
};

struct ModeCase {
  const char* name;
  X11PresenterOptions options;
};

// One byte of ring is one row a put: every band waits for the one before. A ring of
// 2 kB comes round every few puts, some of which ask for no completion event.
const ModeCase kModes[] = {
    {"shared memory", {}},
    {"plain connection", {1u << 20, false}},
    {"ring of one row", {1, true}},
    {"ring of 2 kB", {2048, true}},
};

// The window's pixels as the placement says they must be: the picture the scaled
// copy makes of the whole canvas (nearest pixels scaled up, averages scaled down;
// presenting_test.cpp checks those against the canvas), the background outside.
std::vector<Color> Expected(const Canvas& canvas, const PlacementCase& c, Color background) {
  std::vector<Color> pixels(static_cast<std::size_t>(c.windowWidth) * c.windowHeight, background);
  PictureScaler scaler;
  scaler.Place(c.place, c.windowWidth, c.windowHeight);
  const PixelRect picture = scaler.PictureRect();
  scaler.Copy(canvas, picture,
              pixels.data() + static_cast<std::size_t>(picture.top) * c.windowWidth + picture.left,
              static_cast<std::size_t>(c.windowWidth));
  return pixels;
}

class X11PresenterTest : public X11DisplayTest {
 protected:
  ::Window NewWindow(int width, int height) {
    const ::Window window =
        XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0,
                            static_cast<unsigned>(width), static_cast<unsigned>(height), 0, 0, 0);
    XSetWindowBackground(display_, window, ToVisual(kUntouched));
    XClearWindow(display_, window);
    XMapRaised(display_, window);
    XSync(display_, False);
    return window;
  }

  Visual* DefaultVisualOf() const { return DefaultVisual(display_, DefaultScreen(display_)); }

  static int Bits(unsigned long mask) { return __builtin_popcountl(mask); }
  static int Shift(unsigned long mask) { return mask == 0 ? 0 : __builtin_ctzl(mask); }

  // 0x00RRGGBB into the default visual, and back.
  unsigned long ToVisual(unsigned long rgb) const {
    const Visual* v = DefaultVisualOf();
    auto channel = [](unsigned long value, unsigned long mask) {
      const unsigned long maximum = mask >> Shift(mask);
      return ((value * maximum + 127) / 255) << Shift(mask);
    };
    return channel((rgb >> 16) & 0xFF, v->red_mask) | channel((rgb >> 8) & 0xFF, v->green_mask) |
           channel(rgb & 0xFF, v->blue_mask);
  }

  // Channels are compared to within half a step of the visual's precision.
  ::testing::AssertionResult SameColor(unsigned long pixel, Color wanted) const {
    const Visual* v = DefaultVisualOf();
    const unsigned long masks[] = {v->red_mask, v->green_mask, v->blue_mask};
    for (int i = 0; i < 3; ++i) {
      const unsigned long mask = masks[i];
      const long maximum = static_cast<long>(mask >> Shift(mask));
      const long got = static_cast<long>((pixel & mask) >> Shift(mask)) * 255 / maximum;
      const long want = static_cast<long>((wanted >> (16 - 8 * i)) & 0xFF);
      const long tolerance = Bits(mask) >= 8 ? 0 : 255 / maximum / 2 + 1;
      if (std::labs(got - want) > tolerance)
        return ::testing::AssertionFailure()
               << "channel " << i << " is " << got << ", wanted " << want;
    }
    return ::testing::AssertionSuccess();
  }

  void ExpectWindowShows(::Window window, const PlacementCase& c,
                         const std::vector<Color>& expected) {
    XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(c.windowWidth),
                              static_cast<unsigned>(c.windowHeight), AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    int wrong = 0;
    for (int y = 0; y < c.windowHeight && wrong < 5; ++y)
      for (int x = 0; x < c.windowWidth && wrong < 5; ++x) {
        const auto want = expected[static_cast<std::size_t>(y * c.windowWidth + x)];
        const auto result = SameColor(XGetPixel(image, x, y), want);
        if (!result) {
          ++wrong;
          ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << result.message();
        }
      }
    XDestroyImage(image);
  }
};

TEST_F(X11PresenterTest, WholePresentShowsTheStretchedCanvasAndTheMargins) {
  for (const ModeCase& mode : kModes)
    for (const PlacementCase& c : kPlacements) {
      SCOPED_TRACE(std::string(mode.name) + ", " + c.name);
      const ::Window window = NewWindow(c.windowWidth, c.windowHeight);
      const Canvas canvas = OddCanvas(c.canvasWidth, c.canvasHeight);
      X11Presenter presenter(window, mode.options);
      presenter.Place(c.place, c.windowWidth, c.windowHeight);
      presenter.Present(canvas, {}, true, kBackground);
      presenter.Finish();
      EXPECT_FALSE(presenter.WindowGone());
      // A local server shares memory: the plain path there would be a fault.
      EXPECT_EQ(presenter.SharedMemory(), mode.options.sharedMemory);
      ExpectWindowShows(window, c, Expected(canvas, c, kBackground));
      XDestroyWindow(display_, window);
    }
}

TEST_F(X11PresenterTest, PartialPresentsAddUpToAWholeRepaint) {
  for (const ModeCase& mode : kModes)
    for (const PlacementCase& c : kPlacements) {
      SCOPED_TRACE(std::string(mode.name) + ", " + c.name);
      const ::Window window = NewWindow(c.windowWidth, c.windowHeight);
      Canvas canvas = OddCanvas(c.canvasWidth, c.canvasHeight);
      X11Presenter presenter(window, mode.options);
      presenter.Place(c.place, c.windowWidth, c.windowHeight);
      presenter.Present(canvas, {}, true, kBackground);
      // Two frames of changes: corners, an edge, a block, and one pixel drawn twice.
      canvas.Point(0, 0, Rgb(255, 255, 255));
      canvas.Point(6, 4, Rgb(0, 255, 0));
      canvas.FillBox(2, 1, 3, 2, Rgb(200, 0, 0));
      presenter.Present(canvas, canvas.TakeDirty(), false, kBackground);
      canvas.Line(0, 4, 6, 4, Rgb(0, 0, 250));
      canvas.Point(3, 2, Rgb(255, 255, 0));
      presenter.Present(canvas, canvas.TakeDirty(), false, kBackground);
      presenter.Finish();
      ExpectWindowShows(window, c, Expected(canvas, c, kBackground));
      XDestroyWindow(display_, window);
    }
}

TEST_F(X11PresenterTest, SendsOnlyTheWindowPixelsOfAChangedCanvasPixel) {
  const PlacementCase& c = kPlacements[0];
  const ::Window window = NewWindow(c.windowWidth, c.windowHeight);
  Canvas canvas = OddCanvas(c.canvasWidth, c.canvasHeight);
  X11Presenter presenter(window);
  presenter.Place(c.place, c.windowWidth, c.windowHeight);
  presenter.Present(canvas, {}, true, kBackground);
  const PresentCounters before = presenter.Counters();
  canvas.Point(6, 4, Rgb(1, 2, 3));
  presenter.Present(canvas, canvas.TakeDirty(), false, kBackground);
  const PresentCounters sent = presenter.Counters() - before;
  // Canvas pixel (6, 4) is window columns 23*6/7 rounded up = 20 to 23, rows 14 to 17.
  EXPECT_EQ(sent.pixelsSent, 3 * 3);
  EXPECT_EQ(sent.pixelsChanged, 3 * 3);
  EXPECT_EQ(sent.puts, 1);
  presenter.Present(canvas, canvas.TakeDirty(), false, kBackground);
  EXPECT_EQ(presenter.Counters().puts, before.puts + 1) << "nothing changed, nothing sent";
  XDestroyWindow(display_, window);
}

int gOtherErrors = 0;
int CountOtherError(Display*, XErrorEvent*) {
  ++gOtherErrors;
  return 0;
}

TEST_F(X11PresenterTest, ALostWindowIsReportedAndTheProcessLivesOn) {
  const PlacementCase& c = kPlacements[0];
  XSetErrorHandler(CountOtherError);
  for (const ModeCase& mode : kModes) {
    SCOPED_TRACE(mode.name);
    const ::Window window = NewWindow(c.windowWidth, c.windowHeight);
    Canvas canvas = OddCanvas(c.canvasWidth, c.canvasHeight);
    X11Presenter presenter(window, mode.options);
    presenter.Place(c.place, c.windowWidth, c.windowHeight);
    presenter.Present(canvas, {}, true, kBackground);
    presenter.Finish();
    EXPECT_FALSE(presenter.WindowGone());
    XDestroyWindow(display_, window);
    XSync(display_, False);
    // The ring of one row waits for completions that never come: it must not hang.
    presenter.Present(canvas, {}, true, kBackground);
    presenter.Finish();
    EXPECT_TRUE(presenter.WindowGone());
    presenter.Present(canvas, {}, true, kBackground);
  }
  // Errors of other connections still reach the handler that was there before.
  gOtherErrors = 0;
  XWindowAttributes attributes;
  XGetWindowAttributes(display_, c.windowWidth, &attributes);
  XSync(display_, False);
  EXPECT_EQ(gOtherErrors, 1);
  XSetErrorHandler(nullptr);
}

TEST_F(X11PresenterTest, AWindowThatNeverWasIsGoneFromTheStart) {
  X11Presenter presenter(0x1);  // no client's window has this id
  EXPECT_TRUE(presenter.WindowGone());
  const PlacementCase& c = kPlacements[0];
  presenter.Place(c.place, c.windowWidth, c.windowHeight);
  presenter.Present(OddCanvas(c.canvasWidth, c.canvasHeight), {}, true, kBackground);
  presenter.Finish();
  EXPECT_EQ(presenter.Counters().puts, 0);
}

}  // namespace
}  // namespace vortex
