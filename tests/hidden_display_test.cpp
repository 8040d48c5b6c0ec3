// A run while nobody can see the display, through the layer the SDL and Win32 backends
// share: told (Win32's notifications) or asking (DPMS on X11), the run neither draws
// nor presents and sleeps without waking; input still ends it; afterwards the same
// rain goes on where it stopped, at its pace, without catching up the time missed.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/process.h"
#include "fake_desktop.h"
#include "platform/pace.h"
#include "temp_folder.h"
#include "forms/blank_form.h"

namespace vortex {
namespace {

constexpr DesktopRect kPrimary{0, 0, 1024, 768};
constexpr DesktopRect kSecond{1024, 0, 1280, 1024};
constexpr double kStart = 1000;  // the fake desktop's clock at the start
constexpr double kHidden = kStart + 8;
constexpr double kShown = kHidden + 3600;  // an hour with the display off

class HiddenDisplayTest : public ::testing::Test {
 protected:
  HiddenDisplayTest() {
    WriteFile(file_, "6,1000,1000,1.24,5\r\n");
    desktop_.ChooseRunScreen(1.24);  // the file's, as the run's start-up says it
  }

  // The saver window's run of `steps` steps on two monitors; false when it ended early.
  bool Run(long steps) {
    desktop_.CoverOtherMonitors();
    try {
      form_.Form_Load(steps);
      return true;
    } catch (const ProcessEnded&) {
      return false;
    }
  }

  // What the rain has drawn and how far it went, as an event at `seconds` sees it.
  struct Snapshot {
    long steps = 0;
    std::vector<Color> pixels;
  };
  void SnapshotAt(double seconds, Snapshot& into) {
    desktop_.At(seconds, [this, &into](FakeDesktop&) {
      into.steps = form_.Rain().State().StepCount;
      into.pixels = form_.View().Surface().Pixels();
    });
  }

  int WakeUpsBetween(double from, double to) const {
    const auto& times = desktop_.WakeTimes();
    return static_cast<int>(
        std::count_if(times.begin(), times.end(), [&](double t) { return t > from && t < to; }));
  }
  int PresentsBetween(double from, double to) const {
    int count = 0;
    for (const FakeNativeWindow* window : desktop_.Natives())
      count +=
          static_cast<int>(std::count_if(window->presentTimes.begin(), window->presentTimes.end(),
                                         [&](double t) { return t > from && t < to; }));
    return count;
  }

  TempFolder folder_;
  std::filesystem::path file_ = folder_.Path() / "VortexS.txt";
  FakeDesktop desktop_{{kPrimary, kSecond}, file_};
  Process process_{desktop_};
  BlankForm form_{process_};
};

TEST_F(HiddenDisplayTest, NothingIsDrawnOrPresentedAndTheRunSleepsUntilTheDisplayIsBack) {
  desktop_.At(kHidden, [](FakeDesktop& d) { d.DisplayVisible(false); });
  Snapshot before, after;
  SnapshotAt(kHidden + 0.5, before);
  SnapshotAt(kShown - 0.5, after);
  desktop_.At(kShown, [](FakeDesktop& d) { d.DisplayVisible(true); });
  ASSERT_TRUE(Run(400));

  // Stopped within a frame of being told, and not a step further for the hour.
  EXPECT_GT(before.steps, 100);
  EXPECT_EQ(after.steps, before.steps);
  EXPECT_EQ(after.pixels, before.pixels);
  EXPECT_EQ(PresentsBetween(kHidden + kFrameSeconds, kShown), 0);
  // Asleep for the hour: woken only by the two events scripted in it, the snapshots.
  EXPECT_EQ(WakeUpsBetween(kHidden + kFrameSeconds, kShown), 2);

  // Back: every window is presented whole at once, and the rest of the run keeps the
  // designed pace (about 18 steps a second) instead of racing through the missed hour.
  for (const FakeNativeWindow* window : desktop_.Natives()) {
    const auto first = std::find_if(window->presentTimes.begin(), window->presentTimes.end(),
                                    [](double t) { return t >= kShown; });
    ASSERT_NE(first, window->presentTimes.end());
    EXPECT_LT(*first - kShown, 2 * kFrameSeconds);
  }
  const double secondsAfter = desktop_.Seconds() - kShown;
  EXPECT_NEAR(static_cast<double>(400 - before.steps) / secondsAfter, 18, 3);
}

TEST_F(HiddenDisplayTest, InputWhileTheDisplayIsOffStillEndsTheRun) {
  desktop_.At(kHidden, [](FakeDesktop& d) { d.DisplayVisible(false); });
  desktop_.At(kHidden + 60, [](FakeDesktop& d) { d.Key(16); });
  EXPECT_FALSE(Run(100000));
  EXPECT_DOUBLE_EQ(desktop_.Seconds(), kHidden + 60);
  EXPECT_GE(desktop_.CursorCount(), 0) << "the cursor is shown again";
}

TEST_F(HiddenDisplayTest, ADisplayThatMustBeAskedIsAskedAtMostOnceASecond) {
  desktop_.PollDisplay(true);
  desktop_.At(kHidden, [](FakeDesktop& d) { d.PollDisplay(false); });
  Snapshot before, after;
  SnapshotAt(kHidden + 2, before);
  SnapshotAt(kHidden + 59, after);
  desktop_.At(kHidden + 60, [](FakeDesktop& d) { d.PollDisplay(true); });
  ASSERT_TRUE(Run(400));

  const std::vector<double>& polls = desktop_.Polls();
  ASSERT_GE(polls.size(), 60u);
  for (size_t i = 1; i < polls.size(); ++i) EXPECT_GE(polls[i] - polls[i - 1], 1.0 - 1e-9);
  // Found off within a second, asleep but for one look a second, on again within one.
  EXPECT_EQ(after.steps, before.steps);
  EXPECT_EQ(after.pixels, before.pixels);
  EXPECT_EQ(PresentsBetween(kHidden + 1 + kFrameSeconds, kHidden + 60), 0);
  EXPECT_LE(WakeUpsBetween(kHidden + 2, kHidden + 59), 58);
  EXPECT_GT(desktop_.Seconds(), kHidden + 60);
}

}  // namespace
}  // namespace vortex
