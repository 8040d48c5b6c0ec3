/*
 * Checks DrawGlyph, which paints a numbered glyph into a Canvas for a Process, by drawing onto
 * small canvases filled with kWhite or kBlack and inspecting the pixels. The PainterTest fixture
 * fills in the process's settings so that no settings file is read. It also sets the resolution
 * factor that maps glyph coordinates to pixels. BlankedCell predicts the pixel rectangle a call
 * clears to black, and ColorsInside and ChangedOutside compare the canvas with that rectangle. The
 * last test uses a real temporary folder to check how the first call loads the settings file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "glyphs/draw_glyph.h"
#include "platform/headless/headless_platform.h"
#include "temp_folder.h"

namespace vortex {
namespace {

constexpr Color kWhite = Rgb(255, 254, 253);  // a background no glyph colour uses
constexpr Color kBlack = Rgb(0, 0, 0);

// Rounds halves upward, so Round(19.5) is 20 and Round(-0.5) is 0, where std::round would give -1.
int Round(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// A painter whose settings are given, as if loaded, so no file is involved.
class PainterTest : public ::testing::Test {
 protected:
  // Every fixture test starts at factor 1.24, and SetFactor can be called again before a draw to
  // change it.
  PainterTest() : process_(platform_) { SetFactor(1.24); }
  void SetFactor(const Variant& factor) {
    // The first DrawGlyph call leaves 100 here after loading the file (see the last test), so
    // setting it makes the fixture's values count as already loaded.
    process_.Settings[kLoadedMarker] = Variant(100);
    process_.Settings[kResolutionFactor] = factor;
  }
  void Draw(Canvas& canvas, const Variant& glyph, double x, double y, const Variant& shade) {
    DrawGlyph(process_, canvas, glyph, Variant(x), Variant(y), shade);
  }
  // The colours in the rectangle, and whether anything outside it changed.
  static std::set<Color> ColorsInside(const Canvas& c, PixelRect r) {
    std::set<Color> colors;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) colors.insert(c.Pixel(x, y));
    return colors;
  }
  // Only pixels that differ from kWhite count, so this means something only on a canvas that
  // started as kWhite.
  static bool ChangedOutside(const Canvas& c, PixelRect r) {
    for (int y = 0; y < c.Height(); ++y)
      for (int x = 0; x < c.Width(); ++x)
        if ((x < r.left || x >= r.right || y < r.top || y >= r.bottom) && c.Pixel(x, y) != kWhite)
          return true;
    return false;
  }
  static PixelRect BlankedCell(double x, double y, double f) {
    // Right and bottom get +1 because the rectangle's far edges are exclusive, so the rounded far
    // edge stays inside. For (13, 14) at 1.24 this gives 16.12→16, 16.12→16, 28.52→29+1=30 and
    // 32.24→32+1=33, which is {16, 16, 30, 33}.
    return {Round(x * f), Round((y - 1) * f), Round((x + 10) * f) + 1, Round((y + 12) * f) + 1};
  }

  HeadlessPlatform platform_;
  Process process_;
};

TEST_F(PainterTest, NumbersOutsideTheSetAndShadeZeroLeaveAPlainBlankCell) {
  const struct {
    Variant glyph, shade;
  } cases[] = {{0, 2}, {23, 2}, {27, 10}, {-1, 9}, {1.5, 2}, {7, 0}, {22, 0}, {Variant(), 2}};
  for (const auto& c : cases) {
    Canvas canvas(60, 60, kWhite);
    Draw(canvas, c.glyph, 13, 14, c.shade);
    const PixelRect cell = BlankedCell(13, 14, 1.24);
    EXPECT_EQ(ColorsInside(canvas, cell), std::set<Color>{kBlack}) << c.glyph.Text();
    EXPECT_FALSE(ChangedOutside(canvas, cell)) << c.glyph.Text();
  }
}

TEST_F(PainterTest, TheCellIsMappedByTheResolutionFactor) {
  // Glyph 7 at (13, 14) with factor 1.24 blanks (16.12, 16.12)-(28.52, 32.24).
  Canvas canvas(60, 60, kWhite);
  Draw(canvas, 7, 13, 14, 2);
  EXPECT_EQ(BlankedCell(13, 14, 1.24), (PixelRect{16, 16, 30, 33}));
  EXPECT_FALSE(ChangedOutside(canvas, {16, 16, 30, 33}));
  // Its first three strokes start at (16.12, 17.36); the third, in body green, is last.
  EXPECT_EQ(canvas.Pixel(16, 17), Rgb(10, 156, 30));
}

TEST_F(PainterTest, EachShadeDrawsInItsColourPair) {
  const struct {
    double shade;
    Color body, highlight;
  } cases[] = {
      {2, Rgb(10, 156, 30), Rgb(10, 255, 30)},   {9, Rgb(8, 120, 24), Rgb(10, 176, 30)},
      {8, Rgb(6, 96, 18), Rgb(8, 120, 24)},      {7, Rgb(5, 75, 14), Rgb(6, 96, 18)},
      {6, Rgb(2, 30, 8), Rgb(5, 75, 14)},        {5, Rgb(1, 36, 3), Rgb(2, 5, 8)},
      {10, Rgb(166, 255, 166), Rgb(255, 255, 255)}, {1, Rgb(166, 255, 166), Rgb(255, 255, 255)},
      {3, Rgb(166, 255, 166), Rgb(255, 255, 255)},  {-1, Rgb(166, 255, 166), Rgb(255, 255, 255)},
      {2.5, Rgb(166, 255, 166), Rgb(255, 255, 255)},
  };
  for (const auto& c : cases) {
    Canvas canvas(60, 60, kWhite);
    Draw(canvas, 5, 13, 14, c.shade);  // glyph 5: bars in body with highlight lines
    EXPECT_EQ(ColorsInside(canvas, BlankedCell(13, 14, 1.24)),
              (std::set<Color>{kBlack, c.body, c.highlight}))
        << c.shade;
    // The pair of the call is kept as red + 256 green + 65536 blue.
    const Color body = c.body;
    // For shade 2 this is 10 + 156·256 + 30·65536 = 2006026, and the shifts and masks move Color's
    // bytes into that order.
    EXPECT_EQ(process_.Settings[kBodyColor].Number(),
              (body >> 16) + (body & 0xFF00) + ((body & 0xFF) << 16));
  }
}

TEST_F(PainterTest, GlyphOnesDotIsAlmostBlack) {
  Canvas canvas(40, 40, kWhite);
  SetFactor(1);
  Draw(canvas, 1, 10, 10, 2);
  // At factor 1, Round(19.5) picks row 20 for the dot.
  EXPECT_EQ(canvas.Pixel(16, Round(19.5)), Rgb(2, 0, 0));
  EXPECT_EQ(canvas.Pixel(15, 19), Rgb(10, 255, 30));  // the square around it
}

TEST_F(PainterTest, EveryGlyphButTenStaysInsideItsCellAndShadeZeroRemovesIt) {
  for (double factor : {1.0, 1.24, 1.6}) {
    SetFactor(factor);
    for (int glyph = 1; glyph <= 22; ++glyph) {
      Canvas canvas(80, 80, kWhite);
      Draw(canvas, glyph, 26, 14, 2);
      const PixelRect cell = BlankedCell(26, 14, factor);
      // Glyph 10 alone reaches outside its cell, through the outline checked in the next test. The
      // second canvas shows that the same call draws the same pixels, and shade 0 must then clear
      // every colour the glyph left.
      EXPECT_EQ(ChangedOutside(canvas, cell), glyph == 10) << glyph << " at " << factor;

      Canvas again(80, 80, kWhite);
      Draw(again, glyph, 26, 14, 2);
      EXPECT_EQ(again.Pixels(), canvas.Pixels()) << "same call, same pixels";

      Draw(canvas, glyph, 26, 14, 0);
      EXPECT_EQ(ColorsInside(canvas, cell), std::set<Color>{kBlack}) << glyph;
    }
  }
}

TEST_F(PainterTest, GlyphTensOutlineBlackensTheGuttersBesideTheCell) {
  SetFactor(1);
  Canvas canvas(60, 60, kWhite);
  Draw(canvas, 10, 20, 20, 2);
  // At (20, 20) with factor 1 the cell spans columns 20 to 30, so columns 19 and 31 are the
  // gutters just outside it.
  for (int y = 19; y <= 31; ++y) {
    EXPECT_EQ(canvas.Pixel(19, y), kBlack) << y;
    EXPECT_EQ(canvas.Pixel(31, y), kBlack) << y;
  }
}

TEST_F(PainterTest, UnscaledRadiiKeepTheirSizeWhenTheFactorCollapsesTheCell) {
  // With factor 0 (or empty) every point maps to the corner; only arcs and circles
  // with radii in pixels keep a size.
  for (const Variant& factor : {Variant(0), Variant()}) {
    SetFactor(factor);
    for (int glyph : {5, 11}) {
      // A black canvas makes any painted colour stand out, and pixels with both coordinates at
      // most 1 are the collapsed corner.
      Canvas canvas(20, 20, kBlack);
      Draw(canvas, glyph, 13, 14, 2);
      bool farFromCorner = false;
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) farFromCorner |= (x > 1 || y > 1) && canvas.Pixel(x, y) != kBlack;
      EXPECT_EQ(farFromCorner, glyph == 11) << glyph;
    }
  }
}

TEST_F(PainterTest, ScaledRadiiGrowWithTheFactorAndUnscaledOnesDoNot) {
  auto extent = [&](int glyph, double factor) {
    SetFactor(factor);
    Canvas canvas(100, 100, kBlack);
    Draw(canvas, glyph, 20, 20, 2);
    // Counts the columns holding any non-black pixel, which gives a width that ignores where in
    // each column the glyph draws.
    int columns = 0;
    for (int x = 0; x < 100; ++x) {
      bool lit = false;
      for (int y = 0; y < 100; ++y) lit |= canvas.Pixel(x, y) != kBlack;
      columns += lit;
    }
    return columns;
  };
  EXPECT_GT(extent(3, 1.6), extent(3, 1.0));    // rings of glyph 3 grow
  EXPECT_EQ(extent(13, 1.6), extent(13, 1.0));  // flat arcs of glyph 13 do not
}

TEST_F(PainterTest, TextWhereANumberIsNeededPassesToTheCaller) {
  Canvas canvas(20, 20);
  SetFactor("big");
  EXPECT_THROW(Draw(canvas, 1, 0, 0, 2), VortexError);
  SetFactor(1);
  EXPECT_THROW(Draw(canvas, "a", 0, 0, 2), VortexError);
  EXPECT_THROW(Draw(canvas, 1, 0, 0, "x"), VortexError);
}

TEST(PainterSettingsTest, TheFirstCallLoadsTheSettingsFileOnce) {
  TempFolder folder;
  HeadlessPlatform platform;
  platform.SetSettingsFile(folder.Path() / "VortexS.txt");
  Process process(platform);
  Canvas canvas(40, 40);
  DrawGlyph(process, canvas, 1, 0, 0, 2);
  // With no settings file, the first call writes the defaults, with speed 6 in the first field and
  // factor 1.24 in the fourth, and puts the same values into Settings.
  EXPECT_EQ(ReadFile(folder.Path() / "VortexS.txt"), "6,1000,1000,1.24,5\r\n");
  EXPECT_EQ(process.Settings[kLoadedMarker], Variant(100));
  EXPECT_EQ(process.Settings[kResolutionFactor], Variant(1.24));
  EXPECT_EQ(process.Settings[kSpeed], Variant(6));

  // Later calls do not read the file again: a change waits for the next process.
  WriteFile(folder.Path() / "VortexS.txt", "1,,,1.6,0\r\n");
  DrawGlyph(process, canvas, 1, 0, 0, 2);
  EXPECT_EQ(process.Settings[kResolutionFactor], Variant(1.24));
  EXPECT_TRUE(process.Settings[6].IsEmpty());
}

}  // namespace
}  // namespace vortex
