// The Wayland backend's numbers: the surface and buffer sizes it draws an output with,
// bounded whatever the compositor sends, and the pointer's steps between outputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/wayland/pointer_track.h"
#include "platform/wayland/surface_size.h"

namespace vortex {
namespace {

bool InBounds(int width, int height) {
  return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide &&
         std::int64_t{width} * height * 4 <= kMaxBufferBytes;
}

TEST(WaylandSizes, SurfaceAndBuffer) {
  struct Case {
    const char* what;
    std::int64_t width, height;  // configured
    OutputGeometry output;
    bool viewporter;
    std::uint32_t preferred120;
    int bufferWidth, bufferHeight, bufferScale;
    bool viewport, clamped;
  };
  const Case cases[] = {
      // sway at 1.5, 1.25, 1.75 and 4/3: wl_output says 2, xdg-output the logical size
      // rounded down, and sway shows 853x682 units at 1.5 on 1280x1023 real pixels.
      {"1.5", 853, 682, {1280, 1024, 853, 682, 2}, true, 0, 1280, 1023, 1, true, false},
      {"1.25", 640, 480, {800, 600, 640, 480, 2}, true, 0, 800, 600, 1, true, false},
      {"1.75", 800, 600, {1400, 1050, 800, 600, 2}, true, 0, 1400, 1050, 1, true, false},
      {"1.5 without xdg-output",
       853,
       682,
       {1280, 1024, 0, 0, 2},
       true,
       0,
       1280,
       1023,
       1,
       true,
       false},
      {"turned", 480, 640, {480, 640, 480, 640, 1}, true, 0, 480, 640, 1, true, false},
      {"fractional-scale 1.5",
       1280,
       800,
       {1920, 1200, 1280, 800, 2},
       true,
       180,
       1920,
       1200,
       1,
       true,
       false},
      {"integer scale 2", 800, 600, {1600, 1200, 0, 0, 2}, false, 0, 1600, 1200, 2, false, false},
      {"size left to us", 0, 0, {800, 600, 0, 0, 1}, false, 0, 800, 600, 1, false, false},
      {"size left to us, scale 2",
       0,
       0,
       {1600, 1200, 0, 0, 2},
       true,
       0,
       1600,
       1200,
       1,
       true,
       false},
      // weston --scale=1000: a mode of 640000x480000.
      {"scale 1000",
       640,
       480,
       {640000, 480000, 640, 480, 1000},
       true,
       0,
       9459,
       7094,
       1,
       true,
       true},
      {"scale 1000 without viewporter",
       640,
       480,
       {640000, 480000, 0, 0, 1000},
       false,
       0,
       8960,
       6720,
       14,
       false,
       true},
      {"fractional scale 1000",
       640,
       480,
       {640000, 480000, 640, 480, 1000},
       true,
       120000,
       9459,
       7094,
       1,
       true,
       true},
      {"16384 wide", 16384, 100, {16384, 100, 0, 0, 1}, false, 0, 16384, 100, 1, false, false},
  };
  for (const Case& c : cases) {
    const SurfaceSize size = SizeSurface(c.width, c.height, c.output, c.viewporter, c.preferred120);
    EXPECT_TRUE(size.refused.empty()) << c.what << ": " << size.refused;
    EXPECT_EQ(size.bufferWidth, c.bufferWidth) << c.what;
    EXPECT_EQ(size.bufferHeight, c.bufferHeight) << c.what;
    EXPECT_EQ(size.bufferScale, c.bufferScale) << c.what;
    EXPECT_EQ(size.viewport, c.viewport) << c.what;
    EXPECT_EQ(!size.clamped.empty(), c.clamped) << c.what << ": " << size.clamped;
    EXPECT_TRUE(InBounds(size.bufferWidth, size.bufferHeight)) << c.what;
    if (c.width > 0) {
      EXPECT_EQ(size.surfaceWidth, c.width) << c.what;
    }
  }
}

TEST(WaylandSizes, RefusedInOneLine) {
  struct Case {
    const char* what;
    std::int64_t width, height;
    OutputGeometry output;
    bool viewporter;
  };
  const Case cases[] = {
      {"a layer configure of 2^31", std::int64_t{1} << 31, 600, {800, 600, 0, 0, 1}, true},
      {"a layer configure of 2^32 - 1", 800, 0xFFFFFFFF, {800, 600, 0, 0, 1}, false},
      {"one unit over the side", kMaxSide + 1, 10, {800, 600, 0, 0, 1}, true},
      {"1 GiB at scale 1", 16384, 16384, {16384, 16384, 0, 0, 1}, false},
      {"no size from anybody", 0, 0, {0, 0, 0, 0, 1}, true},
  };
  for (const Case& c : cases) {
    const SurfaceSize size = SizeSurface(c.width, c.height, c.output, c.viewporter, 0);
    EXPECT_FALSE(size.refused.empty()) << c.what;
    EXPECT_EQ(size.refused.find('\n'), std::string::npos) << c.what;
    EXPECT_EQ(size.bufferWidth, 0) << c.what;
  }
}

// What the picture is laid into is what a whole-output surface draws.
TEST(WaylandSizes, DrawnSizeIsTheWholeOutputsBuffer) {
  const OutputGeometry outputs[] = {
      {1280, 1024, 853, 682, 2},
      {800, 600, 640, 480, 2},
      {1600, 1200, 800, 600, 2},
      {640000, 480000, 640, 480, 1000},
      {2147483647, 2147483647, 0, 0, 2147483647},
      {20000, 100, 0, 0, 1},
  };
  for (const OutputGeometry& output : outputs) {
    for (const bool viewporter : {true, false}) {
      int width = 0, height = 0;
      OutputDrawnSize(output, viewporter, width, height);
      EXPECT_TRUE(InBounds(width, height)) << output.realWidth << " " << viewporter;
      const SurfaceSize size = SizeSurface(0, 0, output, viewporter, 0);
      if (!size.refused.empty()) continue;  // nothing is drawn there
      EXPECT_EQ(size.bufferWidth, width) << output.realWidth << " " << viewporter;
      EXPECT_EQ(size.bufferHeight, height) << output.realWidth << " " << viewporter;
    }
  }
  int width = 1, height = 1;
  OutputDrawnSize({-5, 600, 0, 0, 1}, true, width, height);
  EXPECT_EQ(width, 0);
}

// Output A (800x600 at scale 1) at the layout's origin, desktop (0, 0); output B
// beside it in the layout as the case says, at its scale, but on the desktop right of
// A, as vortex lays them. A step of one logical unit across the shared edge, and back,
// is a step of one or two real pixels; a step of 2 units inside B at scale 2 is 4.
TEST(WaylandPointer, OneUnitAcrossAnEdgeInEveryDirection) {
  struct Case {
    const char* what;
    int layoutX, layoutY;  // B's origin in the layout
    int scale;             // B's
    double fromX, fromY;   // on A, local, next to the edge
    double toX, toY;       // on B, local, one unit further
  };
  const Case cases[] = {
      {"right", 800, 0, 1, 799, 300, 0, 300},
      {"left", -800, 0, 1, 0, 300, 799, 300},
      {"below", 0, 600, 1, 400, 599, 400, 0},
      {"above", 0, -600, 1, 400, 0, 400, 599},
      {"right, scale 2", 800, 0, 2, 799, 300, 0, 300},
      {"left, scale 2", -400, 0, 2, 0, 300, 399, 300},
      {"below, scale 2", 200, 600, 2, 400, 599, 200, 0},
      {"above, scale 2", 0, -300, 2, 400, 0, 400, 299},
  };
  const int a = 0, b = 0;  // their addresses tell the outputs apart
  for (const Case& c : cases) {
    auto onA = [&](double x, double y) { return SampleOnOutput(&a, 0, 0, 0, 0, 1, 1, x, y); };
    auto onB = [&](double x, double y) {
      return SampleOnOutput(&b, c.layoutX, c.layoutY, 800, 0, c.scale, c.scale, x, y);
    };
    PointerTrack track;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    track.Move(onA(c.fromX, c.fromY), x0, y0);
    track.Move(onB(c.toX, c.toY), x1, y1);
    EXPECT_LE(std::abs(x1 - x0), 2) << c.what;
    EXPECT_LE(std::abs(y1 - y0), 2) << c.what;
    EXPECT_NE(std::abs(x1 - x0) + std::abs(y1 - y0), 0) << c.what;
    track.Move(onA(c.fromX, c.fromY), x2, y2);
    EXPECT_LE(std::abs(x2 - x1), 2) << c.what << ": back again";
    EXPECT_LE(std::abs(y2 - y1), 2) << c.what << ": back again";
    // Two units inside B count its own pixels.
    track.Move(onB(c.toX, c.toY), x1, y1);
    const double dx = c.toX > 0 ? -2 : 2;
    track.Move(onB(c.toX + dx, c.toY), x2, y2);
    EXPECT_EQ(std::abs(x2 - x1), 2 * c.scale) << c.what;
  }
}

// Within one output of a fractional scale, where the surface-local position has a
// fraction: a move counts the real pixels it covers, so one of 2 logical units at 1.25
// (2.5 pixels) ends a run wherever it starts, and one of exactly 2 pixels never does.
TEST(WaylandPointer, FractionalPositionsKeepTheTwoPixelRule) {
  struct Case {
    double scale;
    double fromX, fromY;  // surface-local, logical units
    double byX, byY;      // the move, logical units
    bool endsRun;         // more than 2 real pixels on an axis
  };
  const Case cases[] = {
      {1.25, 0.1, 0, 2, 0, true},      // 0.125 -> 2.625
      {1.25, 0.7, 5, 2, 0, true},      // 0.875 -> 3.375
      {1.25, 10.3, 4.1, 0, 2, true},   // downwards
      {1.25, 10.3, 4.1, -2, 0, true},  // to the left
      {1.25, 0.1, 0, 1.6, 0, false},   // exactly 2 pixels
      {1.5, 100.2, 7.9, 0, -1.5, true},
      {1.5, 100.2, 7.9, 1.3, 1.3, false},  // 1.95 pixels each way
      {4.0 / 3, 30.4, 30.4, 1.6, 0, true},
  };
  const int output = 0;
  for (const Case& c : cases) {
    const auto at = [&](double x, double y) {
      return SampleOnOutput(&output, 1366, 0, 1366, 0, c.scale, c.scale, x, y);
    };
    PointerTrack track;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    track.Move(at(c.fromX, c.fromY), x0, y0);
    track.Move(at(c.fromX + c.byX, c.fromY + c.byY), x1, y1);
    EXPECT_NEAR(x1 - x0, c.byX * c.scale, 1e-9) << c.scale << " " << c.fromX;
    EXPECT_NEAR(y1 - y0, c.byY * c.scale, 1e-9) << c.scale << " " << c.fromY;
    const bool far = std::fabs(x1 - x0) > 2 || std::fabs(y1 - y0) > 2;
    EXPECT_EQ(far, c.endsRun) << c.scale << " " << c.fromX << " by " << c.byX << "," << c.byY;
  }
}

}  // namespace
}  // namespace vortex
