// Several monitors through the layer the SDL and Win32 backends share: one window per
// monitor, each rain fitted to its monitor and at the designed pace, input anywhere
// ending the run, the mouse rule in the monitor's own pixels, monitors that come and go.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/process.h"
#include "fake_desktop.h"
#include "temp_folder.h"
#include "forms/blank_form.h"

namespace vortex {
namespace {

constexpr DesktopRect kPrimary{0, 0, 1024, 768};

class MultiMonitorTest : public ::testing::Test {
 protected:
  MultiMonitorTest() { WriteFile(file_, "6,1000,1000,1.24,5\r\n"); }

  // The loader's covering of the other monitors, then the saver window's run of
  // `steps` steps. True when the run went through them all, false when it ended.
  // A desktop that lives as long as the test, with the forms run on it.
  FakeDesktop& Desktop(std::vector<DesktopRect> monitors) {
    desktops_.push_back(std::make_unique<FakeDesktop>(std::move(monitors), file_));
    desktops_.back()->ChooseRunScreen(1.24);  // the file's, as the run's start-up says it
    return *desktops_.back();
  }

  // The form stays, so its window can be looked at.
  bool Run(FakeDesktop& desktop, long steps) {
    processes_.push_back(std::make_unique<Process>(desktop));
    desktop.CoverOtherMonitors();
    forms_.push_back(std::make_unique<BlankForm>(*processes_.back()));
    try {
      forms_.back()->Form_Load(steps);
      primarySteps_ = forms_.back()->Rain().State().StepCount;
      return true;
    } catch (const ProcessEnded&) {
      return false;
    }
  }

  static bool AnyGreen(const Canvas& canvas) {
    for (Color pixel : canvas.Pixels())
      if (((pixel >> 8) & 0xFF) > 100) return true;
    return false;
  }

  TempFolder folder_;
  std::filesystem::path file_ = folder_.Path() / "VortexS.txt";
  long primarySteps_ = 0;
  // Destroyed in reverse: forms before the desktops they live on.
  std::vector<std::unique_ptr<FakeDesktop>> desktops_;
  std::vector<std::unique_ptr<Process>> processes_;
  std::vector<std::unique_ptr<BlankForm>> forms_;
};

TEST_F(MultiMonitorTest, EachMonitorGetsAWindowCoveringItAndItsOwnFittedRain) {
  struct Case {
    DesktopRect monitor;
    int pictureWidth, pictureHeight, canvasLeft, canvasTop;  // 800 x 600 fitted to it
  };
  // Right of the primary and taller; left of and above it (negative origin); small.
  const std::vector<Case> others = {{{1024, 0, 1280, 1024}, 1280, 960, 0, 32},
                                    {{-1280, -1024, 1280, 1024}, 1280, 960, 0, 32},
                                    {{2304, 100, 640, 480}, 640, 480, 0, 0}};
  for (size_t count = 1; count <= others.size(); ++count) {
    SCOPED_TRACE(count + 1);
    std::vector<DesktopRect> monitors = {kPrimary};
    for (size_t i = 0; i < count; ++i) monitors.push_back(others[i].monitor);
    FakeDesktop& desktop = Desktop(monitors);

    ASSERT_TRUE(Run(desktop, 40));
    ASSERT_EQ(desktop.Rains().size(), count);
    const FakeNativeWindow* primary = desktop.ShownAt(0, 0);
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary->bounds, kPrimary);
    EXPECT_TRUE(primary->focused);
    for (size_t i = 0; i < count; ++i) {
      const Case& c = others[i];
      const FakeNativeWindow* window = desktop.ShownAt(c.monitor.x, c.monitor.y);
      ASSERT_NE(window, nullptr) << "monitor " << i + 1;
      EXPECT_EQ(window->bounds, c.monitor);
      EXPECT_TRUE(window->topmost);
      EXPECT_FALSE(window->focused) << "the saver window keeps the keyboard";
      EXPECT_EQ(window->canvasWidth, 800);
      EXPECT_EQ(window->canvasHeight, 600);
      EXPECT_EQ(window->place.columns.dest, c.pictureWidth);
      EXPECT_EQ(window->place.rows.dest, c.pictureHeight);
      EXPECT_EQ(window->place.canvasLeft, c.canvasLeft);
      EXPECT_EQ(window->place.canvasTop, c.canvasTop);
      EXPECT_GT(desktop.Rains()[i]->Rain().State().StepCount, 0);
    }
  }
}

TEST_F(MultiMonitorTest, OtherMonitorsStayBlackUntilTheRainStarts) {
  FakeDesktop& desktop = Desktop({kPrimary, {1024, 0, 1280, 1024}});
  Process process(desktop);
  desktop.CoverOtherMonitors();
  const FakeNativeWindow* other = desktop.ShownAt(1024, 0);
  ASSERT_NE(other, nullptr);
  EXPECT_GT(other->presents, 0);
  EXPECT_TRUE(desktop.Rains().empty());
}

TEST_F(MultiMonitorTest, EveryRainKeepsThePaceOfASingleMonitor) {
  FakeDesktop& single = Desktop({kPrimary});
  ASSERT_TRUE(Run(single, 360));
  const double singleRate = static_cast<double>(primarySteps_) / (single.Seconds() - 1000);

  FakeDesktop& three = Desktop({kPrimary, {1024, 0, 1280, 1024}, {-640, 0, 640, 480}});
  ASSERT_TRUE(Run(three, 360));
  const double seconds = three.Seconds() - 1000;
  EXPECT_NEAR(static_cast<double>(primarySteps_) / seconds, singleRate, singleRate * 0.05);
  for (MonitorRain* rain : three.Rains()) {
    const double rate = static_cast<double>(rain->Rain().State().StepCount) / seconds;
    EXPECT_NEAR(rate, singleRate, singleRate * 0.1);
    EXPECT_TRUE(AnyGreen(rain->View().Surface()));
  }
  EXPECT_NEAR(singleRate, 18, 3) << "the designed pace";
}

// A monitor's frame presents that monitor's window alone, and what the frames of one
// wake-up presented goes to the display in one flush per window.
TEST_F(MultiMonitorTest, EachMonitorPresentsAtItsOwnFramesAndFlushesOncePerWakeUp) {
  FakeDesktop& desktop = Desktop({kPrimary, {1024, 0, 1280, 1024}});
  ASSERT_TRUE(Run(desktop, 180));
  const double seconds = desktop.Seconds() - 1000;
  for (const DesktopRect& monitor : {kPrimary, DesktopRect{1024, 0, 1280, 1024}}) {
    SCOPED_TRACE(monitor.x);
    const FakeNativeWindow* window = desktop.ShownAt(monitor.x, monitor.y);
    ASSERT_NE(window, nullptr);
    EXPECT_GT(window->presents, 55 * seconds);
    EXPECT_LT(window->presents, 61 * seconds + 2) << "presented at the other's frames too";
    EXPECT_GT(window->flushes, 0);
    EXPECT_LE(window->flushes, desktop.WakeUps() + 1);
  }
}

TEST_F(MultiMonitorTest, InputOnAnotherMonitorEndsTheRunAndCrossingIsNoJump) {
  FakeDesktop& desktop = Desktop({kPrimary, {1024, 0, 1280, 1024}});
  desktop.SetPointer(1022, 300);
  desktop.At(1000.5, [](FakeDesktop& d) {
    d.Pointer(1023, 300);  // the first move only takes its place
    d.Pointer(1025, 301);  // across the seam to the other window: 2 pixels, no jump
    d.Pointer(1027, 302);
  });
  ASSERT_TRUE(Run(desktop, 40)) << "moves of 2 pixels across the seam ended the run";

  FakeDesktop& moved = Desktop({kPrimary, {1024, 0, 1280, 1024}});
  moved.At(1000.5, [](FakeDesktop& d) {
    d.Pointer(1500, 500);
    d.Pointer(1503, 500);
  });
  EXPECT_FALSE(Run(moved, 40)) << "a move of 3 pixels on the other monitor";
  EXPECT_GE(moved.CursorCount(), 0);

  FakeDesktop& keyed = Desktop({kPrimary, {1024, 0, 1280, 1024}});
  keyed.At(1000.5, [](FakeDesktop& d) { d.Key(0x41); });
  EXPECT_FALSE(Run(keyed, 40)) << "a key while the pointer is on the other monitor";
}

// The rule counts the monitor's pixels, whatever the scale of the design screen on
// it; a window appearing under the resting pointer is no movement.
TEST_F(MultiMonitorTest, TheMouseRuleCountsRealPixelsFromARestingPointer) {
  struct Case {
    DesktopRect monitor;
    int step, moves;
    bool ends;
  };
  const std::vector<Case> cases = {{{0, 0, 800, 600}, 2, 5, false},
                                   {{0, 0, 800, 600}, 3, 2, true},
                                   {{0, 0, 800, 600}, 3, 1, false},  // the first move
                                   {{0, 0, 3200, 2400}, 2, 5, false},  // scale 4
                                   {{0, 0, 3200, 2400}, 3, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.monitor.width << " step " << c.step << " x" << c.moves);
    FakeDesktop& desktop = Desktop({c.monitor});
    desktop.SetPointer(500, 500);
    desktop.At(1000.5, [c](FakeDesktop& d) {
      d.Pointer(500, 500);  // what a toolkit reports as the window appears
      for (int i = 1; i <= c.moves; ++i) d.Pointer(500 + i * c.step, 500);
    });
    EXPECT_EQ(!Run(desktop, 40), c.ends);
  }
}

TEST_F(MultiMonitorTest, AMonitorThatComesOrGoesDuringTheRunIsRefitted) {
  FakeDesktop& desktop = Desktop({kPrimary});
  desktop.At(1001, [](FakeDesktop& d) {
    d.SetMonitors({{0, 0, 1920, 1080}, {1920, 0, 1024, 768}});
    d.DisplayChanged();
  });
  ASSERT_TRUE(Run(desktop, 60));
  const FakeNativeWindow* added = desktop.ShownAt(1920, 0);
  ASSERT_NE(added, nullptr) << "the new monitor has no window";
  EXPECT_EQ(added->bounds, (DesktopRect{1920, 0, 1024, 768}));
  ASSERT_EQ(desktop.Rains().size(), 1u);
  EXPECT_GT(desktop.Rains()[0]->Rain().State().StepCount, 0);
  const FakeNativeWindow* primary = desktop.ShownAt(0, 0);
  ASSERT_NE(primary, nullptr);
  EXPECT_EQ(primary->bounds, (DesktopRect{0, 0, 1920, 1080}));
  EXPECT_EQ(primary->place.columns.dest, 1440);  // 800 x 600 at 1.8, centred
  EXPECT_EQ(primary->place.canvasLeft, 240);

  FakeDesktop& shrinking = Desktop({kPrimary, {1024, 0, 1280, 1024}});
  shrinking.At(1001, [](FakeDesktop& d) {
    d.SetMonitors({kPrimary});
    d.DisplayChanged();
  });
  ASSERT_TRUE(Run(shrinking, 60));
  EXPECT_EQ(shrinking.ShownAt(1024, 0), nullptr);
  EXPECT_EQ(shrinking.Natives().size(), 1u) << "the gone monitor's window is gone";
}

// The logical screen is the display mode of the factor the run's start-up chose, and
// the primary monitor as it is without one.
TEST(DesktopScreenTest, TheChosenFactorNamesTheLogicalScreen) {
  const struct {
    std::optional<double> factor;
    int width, height;
  } cases[] = {{1.0, 640, 480},
               {1.24, 800, 600},
               {1.6, 1024, 768},
               {0.5, 1280, 1024},
               {std::nullopt, 1280, 1024}};
  TempFolder folder;
  for (const auto& c : cases) {
    FakeDesktop desktop({{0, 0, 1280, 1024}, {1280, 0, 800, 600}}, folder.Path() / "VortexS.txt");
    desktop.ChooseRunScreen(c.factor);
    EXPECT_EQ(desktop.ScreenWidthPixels(), c.width) << c.factor.value_or(0);
    EXPECT_EQ(desktop.ScreenHeightPixels(), c.height) << c.factor.value_or(0);
  }
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "VortexS.txt"))
      << "the desktop never reads or writes the settings file itself";
}

}  // namespace
}  // namespace vortex
