#include <gtest/gtest.h>

#include "platform/pace.h"

namespace vortex {
namespace {

TEST(PaceTest, AFrameIsDueAtEachSixtiethOfVirtualTime) {
  VirtualClock clock;
  int frames = 0;
  const int operations = static_cast<int>(1.0 / kSecondsPerDrawOperation);  // one second
  for (int i = 0; i < operations; ++i) frames += clock.Tick();
  EXPECT_NEAR(frames, 60, 1);
  EXPECT_NEAR(clock.Seconds(), 1.0, kSecondsPerDrawOperation);
}

TEST(PaceTest, TheWindowWaitsForRealTimeAndForgivesAStall) {
  FramePacer pacer;
  double real = 100;
  auto now = [&] { return real; };
  int ticks = 0;
  while (!pacer.Tick(now)) ++ticks;  // the clock started at real time 100
  const double frame = (ticks + 1) * kSecondsPerDrawOperation;
  EXPECT_NEAR(pacer.WakeTime(real), 100 + frame, 1e-9) << "ahead of real time: sleep";

  real = 100 + frame + 0.1;  // a little behind: no sleep, and no forgiveness
  EXPECT_LT(pacer.WakeTime(real), real);
  while (!pacer.Tick(now)) {
  }
  EXPECT_LT(pacer.WakeTime(real), real);

  real += 5;  // a stall: the clock starts again from here instead of racing
  EXPECT_LT(pacer.WakeTime(real), real);
  while (!pacer.Tick(now)) {
  }
  EXPECT_GT(pacer.WakeTime(real), real);
  EXPECT_LT(pacer.WakeTime(real), real + 2 * kFrameSeconds);
}

}  // namespace
}  // namespace vortex
