// The loader's frames on a large screen: each one changes only the loading bar's
// pixels, so its cost does not grow with the screen, and the picture stays right.
#include <gtest/gtest.h>

#include "platform/headless/headless_platform.h"
#include "temp_folder.h"
#include "forms/load_up.h"

namespace vortex {
namespace {

TEST(LoaderFramesTest, EachFrameChangesOnlyTheLoadingBar) {
  TempFolder folder;
  HeadlessPlatform platform(3000, 2000);
  platform.SetSettingsFile(folder.Path() / "VortexS.txt");
  platform.SetClock(0, 0.01f);
  Process process(platform);
  LoaderArt art;
  art.banner = {410, 58, std::vector<Color>(410 * 58, Rgb(0, 200, 0))};
  for (int i = 0; i < 5; ++i)
    art.frames[i] = {222, 62, std::vector<Color>(222 * 62, Rgb(10 * i + 1, 255, 255))};
  art.label = {142, 13, std::vector<Color>(142 * 13, Rgb(0, 255, 0))};
  LoadUp loader(process, art);

  const long barArea = 222 * 62;
  long frames = 0, largest = 0;
  platform.OnYield([&] {
    Canvas& canvas = loader.View().Surface();
    if (canvas.Width() == 0) return;  // the saver window has taken over
    long area = 0;
    for (const PixelRect& rect : canvas.TakeDirty()) area += long(rect.Width()) * rect.Height();
    if (area == 0) return;  // a yield of the frame delay: nothing new
    if (++frames > 1) largest = std::max(largest, area);
    int shown = 0;
    for (int i = 1; i < 6; ++i)
      if (loader.Pictures()[i].visible) shown = i;
    const PictureBox& bar = loader.Pictures()[shown];
    const int x = TwipsToPixels(bar.left), y = TwipsToPixels(bar.top);
    EXPECT_EQ(canvas.Pixel(x, y), Rgb(10 * (shown - 1) + 1, 255, 255)) << "frame " << frames;
    EXPECT_EQ(canvas.Pixel(x + 221, y + 61), Rgb(10 * (shown - 1) + 1, 255, 255));
    EXPECT_EQ(canvas.Pixel(x + 222, y), Rgb(0, 0, 0));
    const PictureBox& banner = loader.Pictures()[0];
    EXPECT_EQ(canvas.Pixel(TwipsToPixels(banner.left), TwipsToPixels(banner.top)), Rgb(0, 200, 0));
  });
  loader.Form_Load(0);
  EXPECT_EQ(frames, 75);
  EXPECT_GT(largest, 0);
  EXPECT_LE(largest, barArea) << "a frame changed more than the loading bar";
}

}  // namespace
}  // namespace vortex
