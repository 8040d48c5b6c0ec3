// What the SDL and Win32 backends share: the monitors and the fit of the logical
// screen on each, the windows and which of them takes input, the paced presentation,
// the rains of the other monitors, the pointer in desktop pixels and windows adopted
// from a host. A backend adds only toolkit calls: the hooks below, and the On... calls
// through which it reports what the toolkit saw.
//
// - The toolkit opens on first use; the logical screen is the display mode of the
//   ResolutionFactor the run-mode start-up chose (ChooseRunScreen), scaled to fit each
//   monitor, centred, margins black, else each monitor as it is. The platform never
//   reads the settings file for it.
// - Pace: every canvas operation costs kSecondsPerDrawOperation of its window's
//   virtual clock; each 1/60 s of it the window's changed pixels go to the screen
//   (each monitor's window at its own frames) and pending input runs; the forms'
//   window then flushes what was presented and sleeps until real time catches up.
//   Another monitor's rain is stepped whenever its own virtual clock is behind real
//   time, so no rain slows another.
// - A busy wait on the Timer (the loader's frame delay) sleeps in its yields until
//   the Timer value it awaits or until input.
// - While nobody can see the display (switched off, the session locked), nothing is
//   drawn or presented: the run sleeps in WaitForEvents, where input still ends it;
//   then the same rain goes on where it stopped, without catching up the time missed.
//   Hosted mode leaves that to its host.
// - Input from any window goes to the form shown last. Pointer positions are desktop
//   pixels, one coordinate system for every monitor, passed on relative to that
//   form's window and unscaled, and only when the pointer really moved: a window
//   appearing under a resting pointer is no movement.
// - VORTEX_STATS=1 prints the rain's steps per second to stderr once a second.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/native_window.h"
#include "platform/platform.h"
#include "platform/present_stats.h"

namespace vortex {

struct DesktopState;
class DesktopWindow;

class DesktopPlatform : public Platform {
 public:
  DesktopPlatform();
  ~DesktopPlatform() override;

  int ScreenWidthPixels() const override;
  int ScreenHeightPixels() const override;
  void ChooseRunScreen(std::optional<double> resolutionFactor) override;
  std::unique_ptr<Window> CreateWindow(const WindowStyle& style, InputHandler* handler) override;
  std::unique_ptr<Window> AdoptWindow(unsigned long nativeId, int width, int height) override;
  void CoverOtherMonitors() override;
  void FillOtherMonitors(MonitorContentFactory factory) override;
  double Rnd() override;
  void Randomize(double seed) override;
  void DoEvents() override;
  void AwaitTimer(double value) override;

  // The monitors as last read, primary first (empty before the toolkit opened).
  const std::vector<DesktopRect>& Monitors() const;

 protected:
  // Opens the display; a failure ends the process through Fail.
  virtual void OpenToolkit() = 0;
  // The monitors' rectangles, the primary first; never empty.
  virtual std::vector<DesktopRect> ReadMonitors() = 0;
  // A new, hidden, borderless top-level window.
  virtual std::unique_ptr<NativeWindow> CreateNativeWindow(const std::string& title) = 0;
  // The host's window `nativeId` (0: the desktop's root) and its size in pixels; null
  // when this toolkit cannot adopt. A window that does not exist ends the process.
  virtual std::unique_ptr<NativeWindow> AdoptNativeWindow(unsigned long nativeId, int& width,
                                                          int& height);
  // Runs every pending toolkit event through the On... calls; returns how many ran.
  virtual int PollEvents() = 0;
  // Waits at most `milliseconds` (kWaitForEvents: with no limit) for toolkit events and
  // runs them.
  virtual void WaitForEvents(int milliseconds) = 0;
  static constexpr int kWaitForEvents = -1;
  // Monotonic seconds.
  virtual double Now() = 0;
  virtual void SleepUntil(double seconds) = 0;
  // Where the pointer is, in desktop pixels; false when that cannot be told.
  virtual bool PointerPosition(int& x, int& y) = 0;
  // Asks the display whether it can be seen and answers through OnDisplayVisible;
  // asked at most once a second while a run goes on. False when this toolkit is told
  // (or cannot tell) instead and need not be asked again.
  virtual bool PollDisplayVisible() { return false; }
  // What presenting has cost since the start, for VORTEX_STATS.
  virtual PresentCounters PresentTotals() const { return {}; }

  // What the toolkit saw.
  void OnKey(int keyCode, int shift);
  // The pointer moved to x, y in desktop pixels, as the window system saw it then
  // (not clamped to a window, not read later).
  void OnPointer(double x, double y, int button, int shift);
  void OnExposed(const NativeWindow& window);
  void OnHostResized(const NativeWindow& window, int width, int height);
  // Monitors came, went or changed; applied at the next safe moment.
  void OnDisplayChanged();
  // The saver lost the foreground to another program.
  void OnDeactivated();
  // Whether anybody can see the display: false while it is off, or the session is
  // locked or disconnected.
  void OnDisplayVisible(bool visible);

  bool ToolkitOpen() const;

 private:
  friend class DesktopWindow;
  void EnsureToolkit();
  void FrameDue(DesktopWindow& window);
  void PresentAll();
  void FlushAll();
  int IdleWaitMilliseconds();
  void PollDisplayIfDue();
  bool WaitWhileHidden();
  void StepOtherMonitors();
  void ApplyDisplayChange();
  void RebuildOtherMonitors();
  void CountYield();

  std::unique_ptr<DesktopState> state_;
};

}  // namespace vortex
