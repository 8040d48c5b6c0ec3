// The glyph painter against DrawGlyph on a plain canvas: each glyph's cell pictures at
// every place the rain puts a cell, the rule that leaves covered calls out, the bound
// on the pictures' memory, and a present in the middle of a call.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "canvas/cell_image.h"
#include "glyphs/draw_glyph.h"
#include "glyphs/glyph_painter.h"
#include "platform/headless/headless_platform.h"

namespace vortex {
namespace {

constexpr Color kBackground = Rgb(40, 41, 42);  // no glyph colour: every pixel written shows

struct CountingObserver : DrawObserver {
  void AfterDraw() override {
    ++count;
    if (onDraw) onDraw();
  }
  std::uint64_t count = 0;
  std::function<void()> onDraw;
};

// Two canvases of one screen: one drawn at once, one through a painter.
class GlyphPainterTest : public ::testing::Test {
 protected:
  void SetUp() override { SetFactor(1.24, 800, 600); }
  void SetFactor(double factor, int width, int height,
                 std::size_t budget = GlyphPainter::kCellBudgetBytes) {
    process_.Settings[kLoadedMarker] = Variant(100);
    process_.Settings[kResolutionFactor] = Variant(factor);
    painter_.reset();
    atOnce_ = Canvas(width, height, kBackground);
    held_ = Canvas(width, height, kBackground);
    atOnce_.SetObserver(&atOnceCount_);
    held_.SetObserver(&heldCount_);
    painter_ = std::make_unique<GlyphPainter>(held_, budget);
  }
  void Draw(int glyph, int x, int y, int shade) {
    DrawGlyph(process_, atOnce_, Variant(glyph), Variant(x), Variant(y), Variant(shade));
    DrawGlyph(process_, *painter_, Variant(glyph), Variant(x), Variant(y), Variant(shade));
  }
  bool Same() const { return atOnce_.Pixels() == held_.Pixels(); }

  HeadlessPlatform platform_;
  Process process_{platform_};
  Canvas atOnce_{0, 0}, held_{0, 0};
  CountingObserver atOnceCount_, heldCount_;
  std::unique_ptr<GlyphPainter> painter_;
};

struct Screen {
  double factor;
  int width, height;
};

TEST_F(GlyphPainterTest, EveryGlyphAndBlankIsItsDrawingAtEveryPlaceOfTheRain) {
  // Columns 13 apart; stream rows at 13k + 1, fader and flicker rows at 13k, past the
  // screen's edges included. The cells overlap their neighbours a little, so the order
  // of the copies shows as well.
  for (const Screen screen :
       {Screen{1, 640, 480}, Screen{1.24, 800, 600}, Screen{1.6, 1024, 768}}) {
    SetFactor(screen.factor, screen.width, screen.height);
    for (int glyph = 0; glyph <= 27; ++glyph) {
      for (int shade : {10, 2, 9, 5, 0}) {
        for (int x = 0; x <= 637; x += 13) {
          for (int y : {-13, 0, 1, 13 * (glyph + 2), 13 * (glyph + 2) + 1, 468, 469, 586})
            Draw(glyph, x, y, shade);
        }
        ASSERT_TRUE(Same()) << "factor " << screen.factor << " glyph " << glyph << " shade "
                            << shade;
      }
    }
    EXPECT_EQ(heldCount_.count, atOnceCount_.count);
  }
}

TEST_F(GlyphPainterTest, AnyPositionAndFactorIsItsDrawing) {
  // Pictures are found by the phase of each axis: positions between pixels, off the
  // screen, and factors whose cells are too large to keep (25) must still draw exactly.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> position(-40, 660);
  for (const double factor : {1.0, 1.24, 1.6, 0.37, 2.5, 25.0}) {
    SetFactor(factor, 800, 600);
    for (int i = 0; i < 3000; ++i) {
      const double x = i % 3 == 0 ? std::round(position(random)) : position(random);
      const double y = position(random) * 0.75;
      const int glyph = static_cast<int>(random() % 25);
      DrawGlyph(process_, atOnce_, Variant(glyph), Variant(x), Variant(y), Variant(2));
      DrawGlyph(process_, *painter_, Variant(glyph), Variant(x), Variant(y), Variant(2));
      if (i % 100 == 99) {
        ASSERT_TRUE(Same()) << "factor " << factor << " call " << i;
      }
    }
  }
}

TEST_F(GlyphPainterTest, ACallIsLeftOutOnlyWhenALaterBlankCoversAllItsPixels) {
  struct Row {
    int first, second;  // glyphs drawn at one place, one after the other
    int secondX;        // where the second goes
    std::uint64_t covered;
  };
  const Row rows[] = {
      {5, 7, 130, 1},   // the same cell: the first is never seen
      {10, 7, 130, 0},  // glyph 10's outline reaches past its blank into the gutters
      {26, 3, 130, 1},  // a gap drawn over
      {5, 7, 143, 0},   // the next cell overlaps only
  };
  for (const Row& row : rows) {
    SetFactor(1.24, 800, 600);
    Draw(row.first, 130, 66, 10);
    Draw(row.second, row.secondX, 66, 2);
    EXPECT_TRUE(Same()) << row.first << " then " << row.second;
    EXPECT_EQ(painter_->Counts().covered, row.covered) << row.first << " then " << row.second;
  }
}

TEST_F(GlyphPainterTest, APresentInTheMiddleOfACallShowsItDrawnUpToThere) {
  // Every operation of a call is a moment where a present may fall.
  std::vector<std::vector<Color>> atOnceSeen, heldSeen;
  atOnceCount_.onDraw = [&] { atOnceSeen.push_back(atOnce_.Pixels()); };
  heldCount_.onDraw = [&] { heldSeen.push_back(held_.Pixels()); };
  Draw(18, 130, 66, 10);
  Draw(4, 130, 66, 2);
  ASSERT_EQ(heldSeen.size(), atOnceSeen.size());
  for (std::size_t i = 0; i < heldSeen.size(); ++i)
    EXPECT_TRUE(heldSeen[i] == atOnceSeen[i]) << "operation " << i;
  EXPECT_GT(painter_->Counts().cutShort, 0u);
}

TEST_F(GlyphPainterTest, ThePicturesStayWithinTheirBudget) {
  constexpr std::size_t kBudget = 16 * 1024;  // a few dozen pictures
  SetFactor(1.24, 800, 600, kBudget);
  for (int round = 0; round < 2; ++round)
    for (int glyph = 1; glyph <= 22; ++glyph)
      for (int x = 0; x <= 637; x += 13) {
        Draw(glyph, x, 13 * glyph, 2);
        held_.SettlePending();
      }
  EXPECT_TRUE(Same());
  const CellCacheCounts& cells = painter_->CellCounts();
  EXPECT_GT(cells.evicted, 0u);
  // The budget is exceeded by at most the pictures of calls still held when it is.
  EXPECT_LE(cells.mostBytes, kBudget + 2048);
  EXPECT_LE(cells.bytes, kBudget);
}

TEST_F(GlyphPainterTest, TextWhereANumberIsNeededFailsAsItDoesOnACanvas) {
  EXPECT_THROW(DrawGlyph(process_, *painter_, Variant(3), Variant("x"), Variant(0), Variant(2)),
               VortexError);
  EXPECT_THROW(DrawGlyph(process_, *painter_, Variant("a"), Variant(13), Variant(0), Variant(2)),
               VortexError);
  EXPECT_THROW(DrawGlyph(process_, atOnce_, Variant("a"), Variant(13), Variant(0), Variant(2)),
               VortexError);
  // The blank came before the glyph number was read, on both.
  EXPECT_TRUE(Same());
  EXPECT_EQ(heldCount_.count, atOnceCount_.count);
}

}  // namespace
}  // namespace vortex
