#include "platform/display_mode.h"

#include <gtest/gtest.h>

#include "core/decimal.h"
#include "platform/screen_fit.h"

namespace vortex {
namespace {

TEST(DisplayModeTest, EachFactorOfTheDialogHasItsMode) {
  const struct {
    const char* factor;  // as the settings file holds it
    int width, height;
  } cases[] = {{"1", 640, 480}, {"1.24", 800, 600}, {"1.6", 1024, 768}};
  for (const auto& c : cases) {
    auto mode = DisplayModeFor(*ParseDecimal(c.factor));
    ASSERT_TRUE(mode.has_value()) << c.factor;
    EXPECT_EQ(*mode, std::make_pair(c.width, c.height)) << c.factor;
  }
}

TEST(DisplayModeTest, AnyOtherFactorHasNone) {
  for (double factor : {0.0, -1.24, 1.2, 1.25, 2.0, 1.6000001})
    EXPECT_FALSE(DisplayModeFor(factor).has_value()) << factor;
}

TEST(ScreenFitTest, ScalesToFitCentredWithTheAspectKept) {
  const struct {
    int logicalWidth, logicalHeight, physicalWidth, physicalHeight;
    int left, top, right, bottom;  // where the logical screen lands
  } cases[] = {
      {800, 600, 800, 600, 0, 0, 800, 600},         // the plain 1:1 case
      {800, 600, 1024, 768, 0, 0, 1024, 768},       // same aspect, larger
      {640, 480, 1920, 1080, 240, 0, 1680, 1080},   // wide screen: margins left and right
      {1024, 768, 1024, 1280, 0, 256, 1024, 1024},  // tall screen: margins above and below
  };
  for (const auto& c : cases) {
    ScreenFit fit(c.logicalWidth, c.logicalHeight, c.physicalWidth, c.physicalHeight);
    EXPECT_EQ(fit.PhysicalX(0), c.left) << c.physicalWidth;
    EXPECT_EQ(fit.PhysicalY(0), c.top) << c.physicalWidth;
    EXPECT_EQ(fit.PhysicalX(c.logicalWidth), c.right) << c.physicalWidth;
    EXPECT_EQ(fit.PhysicalY(c.logicalHeight), c.bottom) << c.physicalWidth;
    // A window covering the logical screen covers the physical one, margins included.
    EXPECT_EQ(fit.WindowEdgeX(0), 0);
    EXPECT_EQ(fit.WindowEdgeY(c.logicalHeight), c.physicalHeight);
    // The pointer maps back onto the logical pixel it lies on.
    EXPECT_FLOAT_EQ(fit.LogicalX(static_cast<float>(c.right)), static_cast<float>(c.logicalWidth));
    EXPECT_FLOAT_EQ(fit.LogicalY(static_cast<float>(c.top)), 0.0f);
  }
}

TEST(ScreenFitTest, StretchCoversEveryDestPixelOnceAndAgreesWithFirst) {
  // 7 source pixels over 17, 17 over 7 (some source pixels vanish) and 1:1.
  for (auto [source, dest] : {std::pair{7, 17}, std::pair{17, 7}, std::pair{5, 5}}) {
    Stretch stretch{source, dest};
    EXPECT_EQ(stretch.First(0), 0);
    EXPECT_EQ(stretch.First(source), dest);
    for (int i = 0; i < dest; ++i) {
      int s = stretch.SourceOf(i);
      ASSERT_GE(s, 0);
      ASSERT_LT(s, source);
      // Presenting source pixels [s, s + 1) writes dest pixel i, and no other range does.
      EXPECT_GE(i, stretch.First(s)) << source << "->" << dest << " at " << i;
      EXPECT_LT(i, stretch.First(s + 1)) << source << "->" << dest << " at " << i;
    }
  }
}

}  // namespace
}  // namespace vortex
