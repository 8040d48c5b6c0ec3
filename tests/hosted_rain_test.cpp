/*
 * Tests HostedRain, which draws into a window adopted by id on a HeadlessPlatform instead of
 * opening one of its own. Each run takes its settings from the caller and leaves the settings file
 * alone. The canvas size follows the resolution factor, the process settings mirror the given
 * fields, and trails land on the adopted window's canvas. A platform whose AdoptWindow returns
 * null makes construction throw VortexError. Two copies started on the same clock must still draw
 * different frames.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "glyphs/draw_glyph.h"
#include "platform/headless/headless_platform.h"
#include "temp_folder.h"
#include "forms/hosted_rain.h"

namespace vortex {
namespace {

constexpr unsigned long kHostWindow = 0x400001;

// Replaces only fields 0, 3 and 4 of the defaults; fields 1 and 2 keep their default values.
SettingsFields Settings(double speed, double factor, double faders) {
  SettingsFields settings = DefaultSettings();
  settings[0] = Variant(speed);
  settings[3] = Variant(factor);
  settings[4] = Variant(faders);
  return settings;
}

class HostedRainTest : public ::testing::Test {
 protected:
  HostedRainTest() : process_(platform_) {
    // A line no reader accepts: reading it would rewrite it with the defaults.
    WriteFile(SettingsFile(), "junk");
    // Pointing the platform at this file means that any read, rewrite or new file made by a rain
    // shows up in the folder checks.
    platform_.SetSettingsFile(SettingsFile());
  }
  std::filesystem::path SettingsFile() const { return folder_.Path() / "VortexS.txt"; }

  TempFolder folder_;
  HeadlessPlatform platform_;
  Process process_;
};

// Factor 1 gives 640x480, 1.24 gives 800x600 and 1.6 gives 1024x768. Because platform_ outlives
// each pass, expecting one window on every pass also requires the previous rain's window to be
// gone from Windows() once that rain is destroyed.
TEST_F(HostedRainTest, CanvasIsTheDisplayModeOfTheFactor) {
  const struct {
    double factor;
    int width, height;
  } cases[] = {{1, 640, 480}, {1.24, 800, 600}, {1.6, 1024, 768}};
  for (const auto& c : cases) {
    HostedRain rain(process_, kHostWindow, Settings(6, c.factor, 5));
    EXPECT_EQ(rain.View().Surface().Width(), c.width) << c.factor;
    EXPECT_EQ(rain.View().Surface().Height(), c.height) << c.factor;
    ASSERT_EQ(platform_.Windows().size(), 1u) << "no window of its own";
    EXPECT_EQ(platform_.Windows().front()->AdoptedId(), kHostWindow);
  }
}

// After 40 steps the file still reads "junk" and is the folder's only entry. The rain's state and
// process_.Settings both carry the given speed 3, factor 1 and faders 2.
TEST_F(HostedRainTest, RainsWithTheGivenSettingsAndNeverTouchesTheFile) {
  const SettingsFields given = Settings(3, 1, 2);
  HostedRain rain(process_, kHostWindow, given);
  rain.Run(40);

  EXPECT_EQ(ReadFile(SettingsFile()), "junk");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path()),
                          std::filesystem::directory_iterator()),
            1);
  EXPECT_EQ(rain.Rain().State().settings, given);
  EXPECT_EQ(rain.Rain().State().StepCount, 40);
  EXPECT_EQ(process_.Settings[kLoadedMarker].Number(), 100);
  EXPECT_EQ(process_.Settings[kSpeed].Number(), 3);
  EXPECT_EQ(process_.Settings[kResolutionFactor].Number(), 1);
  EXPECT_EQ(process_.Settings[kFaders].Number(), 2);
  EXPECT_EQ(platform_.CursorCount(), 0);

  const Canvas& canvas = rain.View().Surface();
  const ColorPair trail = ShadeColors(2);
  long green = 0;
  // Counts the pixels in either of the two trail colours; more than 100 shows the rain drew on the
  // adopted window's canvas.
  for (Color pixel : canvas.Pixels()) green += pixel == trail.body || pixel == trail.highlight;
  EXPECT_GT(green, 100) << "the trails are on the host's window";
}

TEST_F(HostedRainTest, APlatformThatCannotAdoptIsRefused) {
  class OwnWindowsOnly : public HeadlessPlatform {
   public:
    // Returning null from AdoptWindow is how this platform declines; the rain turns that into a
    // VortexError naming the id in hex.
    std::unique_ptr<Window> AdoptWindow(unsigned long, int, int) override { return nullptr; }
  } platform;
  Process process(platform);
  try {
    HostedRain rain(process, kHostWindow, DefaultSettings());
    FAIL() << "adopted nothing, yet made a rain";
  } catch (const VortexError& refused) {
    EXPECT_STREQ(refused.what(),
                 "cannot adopt window 0x400001: this platform draws only into windows of its own");
  }
}

}  // namespace
}  // namespace vortex

namespace vortex {
namespace {

// One copy a daemon starts for one monitor: a process of its own, on a clock that
// reads what the other copy's reads.
struct HostedCopy {
  // Both copies set their clocks to the same reading and use the same settings, so only per-copy
  // state can tell their frames apart.
  explicit HostedCopy(unsigned long window) : process(platform) {
    platform.SetClock(43200.0f);
    rain = std::make_unique<HostedRain>(process, window, Settings(1, 1, 5));
    rain->Run(3);
  }
  const std::vector<Color>& Frame() { return rain->View().Surface().Pixels(); }
  // platform is declared before process, so it exists by the time process(platform) runs in the
  // constructor's initialiser list.
  HeadlessPlatform platform;
  Process process;
  std::unique_ptr<HostedRain> rain;
};

// Twenty pairs are tried for each window pairing. The second pairing reuses one id, so neither the
// clock reading nor the window id alone may decide how the rain starts.
TEST(HostedCopiesTest, TwoCopiesStartedTogetherRainDifferently) {
  // Two monitors' windows; or one window, should a daemon start two copies into it.
  for (const auto& [first, second] :
       {std::pair{0x400001ul, 0x600001ul}, {0x400001ul, 0x400001ul}}) {
    for (int run = 0; run < 20; ++run) {
      HostedCopy a(first), b(second);
      EXPECT_NE(a.Frame(), b.Frame()) << "run " << run << ", windows " << first << " " << second;
    }
  }
}

}  // namespace
}  // namespace vortex
