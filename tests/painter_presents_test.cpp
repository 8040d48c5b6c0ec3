// The glyph painter that holds calls back until a present against the same rain drawn
// at once: every present of the screen, the virtual clock at each, the glyph grid and
// the random numbers must be the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "rain/rain_engine.h"

namespace vortex {
namespace {

// A 64-bit digest of a screen that a changed rectangle updates in place: the sum over
// its pixels of a well-mixed hash of (position, colour).
std::uint64_t Mix(std::uint64_t value) {
  value += 0x9E3779B97F4A7C15ull;
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
  return value ^ (value >> 31);
}
std::uint64_t PixelDigest(std::size_t index, Color color) {
  return Mix((static_cast<std::uint64_t>(index) << 32) | color);
}

// What a screen showed: the screen as the presents' changed rectangles built it, its
// digest and the virtual clock at each present.
struct Presents {
  std::vector<Color> screen;
  std::uint64_t digest = 0;
  std::vector<std::uint64_t> digests, operations;
  void Take(Canvas& canvas, std::uint64_t operationCount) {
    const std::vector<Color>& pixels = canvas.Pixels();
    for (const PixelRect& rect : canvas.Dirty())
      for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x) {
          const std::size_t i = static_cast<std::size_t>(y) * canvas.Width() + x;
          digest += PixelDigest(i, pixels[i]) - PixelDigest(i, screen[i]);
          screen[i] = pixels[i];
        }
    canvas.ClearDirty();
    digests.push_back(digest);
    operations.push_back(operationCount);
  }
};

struct Outcome {
  Presents presents;
  std::vector<Color> canvas;
  RainState state;
  double nextRandom = 0;
  GlyphPainterCounts counts;
};

struct Case {
  double factor;
  int width, height;
};

// Runs the rain of these settings until the window presented `frames` times.
Outcome RunRain(const Case& screen, double speed, int faders, bool atOnce, std::size_t frames) {
  HeadlessPlatform platform(screen.width, screen.height);
  platform.FixSeed(11);
  Process process(platform);
  process.Settings[kLoadedMarker] = Variant(100);
  process.Settings[kResolutionFactor] = Variant(screen.factor);
  std::unique_ptr<Window> window = platform.CreateWindow(WindowStyle{}, nullptr);
  window->Move(0, 0, screen.width * kTwipsPerPixel, screen.height * kTwipsPerPixel);
  Canvas& canvas = window->Surface();

  Outcome outcome;
  outcome.presents.screen = canvas.Pixels();
  for (std::size_t i = 0; i < outcome.presents.screen.size(); ++i)
    outcome.presents.digest += PixelDigest(i, outcome.presents.screen[i]);
  platform.OnPresent([&](HeadlessWindow& presented) {
    outcome.presents.Take(presented.Surface(), platform.DrawOperations());
  });

  RainEngine rain(process, canvas);
  if (atOnce) rain.PaintAtOnce();
  rain.Start(SettingsFields{Variant(speed), Variant(1000), Variant(1000), Variant(screen.factor),
                            Variant(faders)});
  while (outcome.presents.digests.size() < frames) rain.GuardedStep();

  outcome.canvas = canvas.Pixels();
  outcome.state = rain.State();
  outcome.nextRandom = platform.Rnd();
  outcome.counts = rain.Painter().Counts();
  return outcome;
}

using Settings = std::tuple<Case, double, int>;  // screen, Speed, Faders

class PainterPresentsTest : public ::testing::TestWithParam<Settings> {};

std::string NameOf(const ::testing::TestParamInfo<Settings>& info) {
  const auto& [screen, speed, faders] = info.param;
  return "Factor" + std::to_string(static_cast<int>(screen.factor * 100)) + "Speed" +
         std::to_string(static_cast<int>(speed * 10)) + "Faders" + std::to_string(faders);
}

TEST_P(PainterPresentsTest, EveryPresentIsWhatPaintingAtOnceShows) {
  const auto [screen, speed, faders] = GetParam();
  // Enough presents for the fastest rain to wrap its streams and run every fader.
  constexpr std::size_t kFrames = 1500;
  const Outcome reference = RunRain(screen, speed, faders, true, kFrames);
  const Outcome held = RunRain(screen, speed, faders, false, kFrames);

  ASSERT_EQ(held.presents.operations.size(), reference.presents.operations.size());
  for (std::size_t frame = 0; frame < reference.presents.digests.size(); ++frame) {
    ASSERT_EQ(held.presents.operations[frame], reference.presents.operations[frame])
        << "present " << frame;
    ASSERT_EQ(held.presents.digests[frame], reference.presents.digests[frame])
        << "present " << frame << " at operation " << reference.presents.operations[frame];
  }
  // Each screen is its canvas: the changed rectangles missed nothing.
  EXPECT_TRUE(held.presents.screen == held.canvas);
  EXPECT_TRUE(held.canvas == reference.canvas);
  EXPECT_TRUE(held.state.GlyphGrid == reference.state.GlyphGrid);
  EXPECT_EQ(held.state.StepCount, reference.state.StepCount);
  EXPECT_EQ(held.nextRandom, reference.nextRandom);
  // The painter really held calls back, and left covered ones out where the heads
  // are drawn several times between two presents.
  EXPECT_GT(held.counts.copied, 0u);
  if (speed >= 6) {
    EXPECT_GT(held.counts.covered, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(FactorsSpeedsAndFaders, PainterPresentsTest,
                         ::testing::Combine(::testing::Values(Case{1, 640, 480},
                                                              Case{1.24, 800, 600},
                                                              Case{1.6, 1024, 768}),
                                            ::testing::Values(0.5, 1.0, 6.0, 20.0),
                                            ::testing::Range(0, 7)),
                         NameOf);

}  // namespace
}  // namespace vortex
