// The pace of the drawing layer. Nothing in the rain measures time: its pace is the
// cost of its drawing. Each drawing operation advances a virtual clock by one fixed
// cost; a paced backend puts a frame on screen whenever the virtual clock passes the
// next 1/60 s and sleeps while the virtual clock is ahead of real time. The cost is
// calibrated so that the default settings give about 18 steps a second.
#pragma once

#include <cstdint>

namespace vortex {

constexpr double kFrameSeconds = 1.0 / 60.0;
// The default settings draw about 432 operations a step: 432 * 128 us = 1/18 s.
constexpr double kSecondsPerDrawOperation = 0.000128;

// The virtual clock of one window: counts drawing operations and tells when a
// display frame is due.
class VirtualClock {
 public:
  // Counts one drawing operation; true when the clock has just passed a frame.
  bool Tick() {
    ++operations_;
    if (Seconds() < nextFrame_) return false;
    while (nextFrame_ <= Seconds()) nextFrame_ += kFrameSeconds;
    return true;
  }
  double Seconds() const { return static_cast<double>(operations_) * kSecondsPerDrawOperation; }
  std::uint64_t Operations() const { return operations_; }

 private:
  std::uint64_t operations_ = 0;
  double nextFrame_ = kFrameSeconds;
};

// Paces one window against real time. Its virtual clock starts at the window's first
// drawing operation; at each display frame the window sleeps until real time reaches
// the virtual clock. Real time far past it (a stall, a slow frame) is forgiven, so
// the rain does not race to catch up.
class FramePacer {
 public:
  static constexpr double kMaxLag = 0.25;  // seconds

  // Counts one drawing operation; `now()` gives real seconds and is read only on the
  // first one. True when a display frame is due.
  template <typename RealClock>
  bool Tick(RealClock&& now) {
    if (!started_) {
      started_ = true;
      realBase_ = now();
    }
    return clock_.Tick();
  }

  bool Started() const { return started_; }

  // After a pause (nobody could see the display): the virtual clock goes on from where
  // it stopped as of `now`, so the time missed is not caught up.
  void Resume(double now) {
    if (started_) realBase_ = now - clock_.Seconds();
  }

  // At a frame, with the real time now: when to wake. A time not after `now` means
  // there is nothing to wait for.
  double WakeTime(double now) {
    const double due = realBase_ + clock_.Seconds();
    if (now - due > kMaxLag) realBase_ = now - clock_.Seconds();
    return due;
  }

 private:
  VirtualClock clock_;
  bool started_ = false;
  double realBase_ = 0;  // real time at virtual time 0
};

}  // namespace vortex
