// A desktop without a display for the layer the SDL and Win32 backends share: monitors
// the test sets, windows that record what was done to them, a clock that moves only
// when the platform sleeps or waits, and toolkit events at set times.
#pragma once

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/desktop_platform.h"
#include "platform/headless/headless_platform.h"
#include "forms/monitor_rain.h"

namespace vortex {

struct FakeNativeWindow : NativeWindow {
  // The list outlives the desktop's own members: the shared layer lets go of its
  // windows only after them.
  FakeNativeWindow(std::shared_ptr<std::vector<FakeNativeWindow*>> liveList, const double& clock)
      : live(std::move(liveList)), clock_(clock) {
    live->push_back(this);
  }
  ~FakeNativeWindow() override { std::erase(*live, this); }
  void SetBounds(const DesktopRect& b) override { bounds = b; }
  void Show(bool focus) override {
    shown = true;
    focused = focus;
  }
  void SetTopmost() override { topmost = true; }
  void SetTitle(const std::string& t) override { title = t; }
  void Present(const Canvas& canvas, const WindowPlacement& p, const std::vector<PixelRect>& rects,
               bool whole, Color) override {
    place = p;
    canvasWidth = canvas.Width();
    canvasHeight = canvas.Height();
    ++presents;
    presentTimes.push_back(clock_);
    presentedRects = rects;
    presentedWhole = whole;
  }
  void Flush() override { ++flushes; }
  void ReleasePixels() override { released = true; }

  DesktopRect bounds;
  WindowPlacement place;  // as last presented
  std::vector<PixelRect> presentedRects;
  bool presentedWhole = false;
  int canvasWidth = 0, canvasHeight = 0;
  bool shown = false, focused = false, topmost = false, released = false;
  std::string title;
  int presents = 0, flushes = 0;
  std::vector<double> presentTimes;  // the desktop's clock at each present
  std::shared_ptr<std::vector<FakeNativeWindow*>> live;

 private:
  const double& clock_;
};

class FakeDesktop : public DesktopPlatform {
 public:
  FakeDesktop(std::vector<DesktopRect> monitors, std::filesystem::path settingsFile)
      : monitors_(std::move(monitors)), settingsFile_(std::move(settingsFile)) {}

  // Platform
  int ShowCursor(bool show) override { return cursor_ += show ? 1 : -1; }
  bool FindWindowByTitle(const std::string&) override { return false; }
  bool PrevInstance() override { return false; }
  float Timer() override { return static_cast<float>(now_); }
  std::filesystem::path SettingsFile() const override { return settingsFile_; }
  void ShowSetupForm(SetupForm&) override {}

  // Scripting: `event` runs as a toolkit event once the clock reaches `seconds`.
  void At(double seconds, std::function<void(FakeDesktop&)> event) {
    events_.emplace(seconds, std::move(event));
  }
  void SetPointer(int x, int y) { pointer_ = {x, y}; }
  void SetMonitors(std::vector<DesktopRect> monitors) { monitors_ = std::move(monitors); }
  // The toolkit's reports, for scripted events.
  void Key(int keyCode) { OnKey(keyCode, 0); }
  // The pointer moved to desktop x, y.
  void Pointer(int x, int y) {
    pointer_ = {x, y};
    OnPointer(x, y, 0, 0);
  }
  void DisplayChanged() { OnDisplayChanged(); }
  // The display as a backend is told it (Win32's notifications).
  void DisplayVisible(bool visible) { OnDisplayVisible(visible); }
  // A display that must be asked instead (DPMS on X11): what the next ask finds.
  void PollDisplay(bool on) {
    displayPolled_ = true;
    displayOn_ = on;
  }
  void Expose(const NativeWindow& window) { OnExposed(window); }

  // Observation.
  double Seconds() const { return now_; }
  // The times the platform slept or waited for input: its wake-ups.
  int WakeUps() const { return wakeUps_; }
  // When the run waited or slept, each a wake-up of a real process.
  const std::vector<double>& WakeTimes() const { return wakeTimes_; }
  // When the display was asked whether it can be seen.
  const std::vector<double>& Polls() const { return polls_; }
  int CursorCount() const { return cursor_; }
  const std::vector<FakeNativeWindow*>& Natives() const { return *natives_; }
  // What the other monitors show, in the order they were made.
  const std::vector<MonitorRain*>& Rains() const { return rains_; }

  void FillOtherMonitors(MonitorContentFactory factory) override {
    DesktopPlatform::FillOtherMonitors([this, factory](Window& window, int monitor) {
      auto content = factory(window, monitor);
      rains_.push_back(dynamic_cast<MonitorRain*>(content.get()));
      return content;
    });
  }
  // The native window whose bounds start at desktop x, y and that is shown.
  FakeNativeWindow* ShownAt(int x, int y) const {
    for (FakeNativeWindow* w : *natives_)
      if (w->shown && w->bounds.x == x && w->bounds.y == y) return w;
    return nullptr;
  }

 protected:
  void EndProcessNow(int status) override { throw ProcessEnded{status}; }
  void OpenToolkit() override {}
  std::vector<DesktopRect> ReadMonitors() override { return monitors_; }
  std::unique_ptr<NativeWindow> CreateNativeWindow(const std::string& title) override {
    auto window = std::make_unique<FakeNativeWindow>(natives_, now_);
    window->title = title;
    return window;
  }
  int PollEvents() override {
    int count = 0;
    while (!events_.empty() && events_.begin()->first <= now_) {
      auto event = std::move(events_.begin()->second);
      events_.erase(events_.begin());
      event(*this);
      ++count;
    }
    return count;
  }
  // A wait with no limit lasts until the next scripted event; like a toolkit's, a
  // wait runs the events that ended it.
  void WaitForEvents(int milliseconds) override {
    ++wakeUps_;
    wakeTimes_.push_back(now_);
    if (milliseconds != kWaitForEvents) {
      now_ += milliseconds / 1000.0;
    } else if (!events_.empty()) {
      now_ = std::max(now_, events_.begin()->first);
    } else {
      throw std::logic_error("waits for events that will never come");
    }
    PollEvents();
  }
  double Now() override { return now_; }
  void SleepUntil(double seconds) override {
    ++wakeUps_;
    wakeTimes_.push_back(now_);
    now_ = std::max(now_, seconds);
  }
  bool PollDisplayVisible() override {
    if (!displayPolled_) return false;
    polls_.push_back(now_);
    OnDisplayVisible(displayOn_);
    return true;
  }
  bool PointerPosition(int& x, int& y) override {
    x = pointer_.first;
    y = pointer_.second;
    return true;
  }

 private:
  std::vector<DesktopRect> monitors_;
  std::filesystem::path settingsFile_;
  std::shared_ptr<std::vector<FakeNativeWindow*>> natives_ =
      std::make_shared<std::vector<FakeNativeWindow*>>();  // the windows that exist
  std::vector<MonitorRain*> rains_;
  std::multimap<double, std::function<void(FakeDesktop&)>> events_;
  std::pair<int, int> pointer_{0, 0};
  double now_ = 1000;
  int cursor_ = 0, wakeUps_ = 0;
  std::vector<double> wakeTimes_, polls_;
  bool displayPolled_ = false, displayOn_ = true;
};

}  // namespace vortex
