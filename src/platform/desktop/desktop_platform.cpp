#include "platform/desktop/desktop_platform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "core/random_numbers.h"
#include "core/variant.h"
#include "platform/display_mode.h"
#include "platform/pace.h"

namespace vortex {
namespace {

// An event yield with nothing drawn since the last one is a busy wait (the loader's
// frame delay). Told what Timer value it waits for, the yield sleeps until then or
// until input; else waiting this long for input keeps it from spinning a core.
constexpr int kIdleWaitMilliseconds = 3;
// A Timer value awaited is never slept towards longer than this at once: should the
// clock be set back, the wait still wakes to look.
constexpr double kLongestTimerSleep = 0.25;
constexpr double kSecondsPerDay = 86400;
// A display that must be asked whether it can be seen is asked this often at most.
constexpr double kDisplayPollSeconds = 1;

}  // namespace

// A monitor other than the primary: its window, and once the rain starts, its content.
struct OtherMonitor {
  int monitor = 0;
  std::unique_ptr<DesktopWindow> window;
  std::unique_ptr<MonitorContent> content;
};

struct DesktopState {
  bool toolkitOpen = false;
  std::vector<DesktopRect> monitors;
  std::optional<std::pair<int, int>> mode;  // the display mode of the factor, if any
  RandomNumbers random;
  std::vector<DesktopWindow*> windows;  // every live window
  DesktopWindow* active = nullptr;      // the form's window shown last: all input goes to it
  bool covering = false;
  MonitorContentFactory factory;
  std::vector<OtherMonitor> others;
  bool stepping = false;  // inside another monitor's step
  bool displayChanged = false;
  bool drewSinceYield = false;
  double lastFrame = -1;  // real time of the last display frame
  std::optional<double> awaitedTimer;          // the Timer value a busy wait polls for
  bool hidden = false;                         // nobody can see the display
  bool hosted = false;       // a host's window: the host stops us when it cannot be seen
  bool pollsDisplay = true;  // until the backend says it need not be asked
  double lastDisplayPoll = -kDisplayPollSeconds;
  std::optional<std::pair<double, double>> pointer;  // the last real pointer position
  // VORTEX_STATS: yields that followed drawing (the rain yields twice a step).
  bool stats = false;
  long drawnYields = 0;
  double statsSince = 0;
  PresentCounters presentedBefore;

  // The logical screen of a monitor: the display mode, or the monitor as it is.
  std::pair<int, int> LogicalScreen(int monitor) const {
    if (mode) return *mode;
    const DesktopRect& m = monitors[static_cast<size_t>(monitor)];
    return {m.width, m.height};
  }
};

class DesktopWindow final : public Window, private DrawObserver {
 public:
  // monitor < 0: a host's window of hostWidth x hostHeight, adopted.
  DesktopWindow(DesktopPlatform& platform, std::unique_ptr<NativeWindow> native,
                const WindowStyle& style, InputHandler* handler, int monitor)
      : platform_(platform),
        state_(*platform.state_),
        native_(std::move(native)),
        handler_(handler),
        title_(style.title),
        background_(style.background),
        canvas_(0, 0, style.background),
        monitor_(monitor) {
    canvas_.SetObserver(this);
    state_.windows.push_back(this);
  }

  ~DesktopWindow() override {
    auto& list = state_.windows;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (state_.active == this) state_.active = nullptr;
  }

  void Move(double left, double top, double width, double height) override {
    if (Adopted()) return;
    left_ = TwipsToPixels(left);
    top_ = TwipsToPixels(top);
    Resize(std::max(0, TwipsToPixels(width)), std::max(0, TwipsToPixels(height)));
    Place();
  }

  void SetTopmost() override {
    if (!Adopted()) native_->SetTopmost();
  }

  void Show() override {
    if (Adopted()) return;
    // The window that appears under a resting pointer must not make it move.
    if (!state_.pointer) {
      int x = 0, y = 0;
      if (platform_.PointerPosition(x, y)) state_.pointer = {x, y};
    }
    native_->Show(!cover_);
    shown_ = true;
    repaint_ = true;
    if (!cover_) state_.active = this;
    Present();
  }

  void SetTitle(const std::string& title) override {
    if (Adopted()) return;
    title_ = title;
    native_->SetTitle(title_);
  }
  std::string Title() const override { return title_; }
  Canvas& Surface() override { return canvas_; }

  void Release() override {
    if (Adopted()) return;
    native_->ReleasePixels();
    shown_ = false;
    canvas_ = Canvas(0, 0, background_);
    canvas_.SetObserver(this);
    if (state_.active == this) state_.active = nullptr;
  }

  // A host's window: shown as it is, its canvas fitted into its size.
  void Adopt(int canvasWidth, int canvasHeight, int hostWidth, int hostHeight) {
    Resize(canvasWidth, canvasHeight);
    HostResized(hostWidth, hostHeight);
    shown_ = true;
  }

  void HostResized(int width, int height) {
    hostWidth_ = std::max(1, width);
    hostHeight_ = std::max(1, height);
    Place();
  }

  // Covers a monitor other than the primary: never takes input or the focus.
  void MakeCover() { cover_ = true; }
  // Stepped by the platform rather than by a loop of its own: never sleeps.
  void MakeDriven() { driven_ = true; }
  bool Driven() const { return driven_; }
  FramePacer& Pacer() { return pacer_; }

  // Lays the canvas onto the window's screen again (monitors changed).
  void Place() {
    if (Adopted()) {
      place_ = PlaceWindow(ScreenFit(canvas_.Width() > 0 ? canvas_.Width() : 1,
                                     canvas_.Height() > 0 ? canvas_.Height() : 1, hostWidth_,
                                     hostHeight_),
                           0, 0, canvas_.Width(), canvas_.Height());
      repaint_ = true;
      return;
    }
    const DesktopRect& screen = state_.monitors[static_cast<size_t>(monitor_)];
    const auto [logicalWidth, logicalHeight] = state_.LogicalScreen(monitor_);
    place_ = PlaceWindow(ScreenFit(logicalWidth, logicalHeight, screen.width, screen.height),
                         left_, top_, canvas_.Width(), canvas_.Height());
    native_->SetBounds({screen.x + place_.left, screen.y + place_.top, place_.width,
                        place_.height});
    repaint_ = true;
  }

  // Puts what changed since the last time on screen; all of it after a move, a show
  // or an exposure. The canvas marks only the pixels its drawing really changed, so
  // what the rain draws again in the colours it had is never sent.
  void Present() {
    if (!shown_ || state_.hidden) return;
    const std::vector<PixelRect>& dirty = canvas_.Dirty();
    if (!repaint_ && dirty.empty()) return;
    native_->Present(canvas_, place_, dirty, repaint_, background_);
    canvas_.ClearDirty();
    repaint_ = false;
  }

  void Flush() {
    if (shown_ && !state_.hidden) native_->Flush();
  }
  // Whether its presents wait for a frame of its own: a window that draws gets them
  // from its virtual clock; one that does not (pictures only) or that must be
  // repainted whole goes with any window's frame.
  bool WaitsForOwnFrame() const { return pacer_.Started() && !repaint_; }

  void Invalidate() { repaint_ = true; }
  const NativeWindow* Native() const { return native_.get(); }
  InputHandler* Handler() const { return handler_; }
  int Monitor() const { return monitor_; }
  // The window's top-left corner on the desktop.
  int DesktopLeft() const {
    return Adopted() ? 0 : state_.monitors[static_cast<size_t>(monitor_)].x + place_.left;
  }
  int DesktopTop() const {
    return Adopted() ? 0 : state_.monitors[static_cast<size_t>(monitor_)].y + place_.top;
  }

 private:
  bool Adopted() const { return monitor_ < 0; }

  void Resize(int width, int height) {
    if (width == canvas_.Width() && height == canvas_.Height()) return;
    canvas_ = Canvas(width, height, background_);
    canvas_.SetObserver(this);
  }

  // Each drawing operation costs its share of virtual time.
  void AfterDraw() override {
    state_.drewSinceYield = true;
    if (pacer_.Tick([this] { return platform_.Now(); })) platform_.FrameDue(*this);
  }

  DesktopPlatform& platform_;
  DesktopState& state_;
  std::unique_ptr<NativeWindow> native_;
  InputHandler* handler_;
  std::string title_;
  Color background_;
  Canvas canvas_;
  int monitor_;
  int hostWidth_ = 1, hostHeight_ = 1;
  bool shown_ = false, repaint_ = true, cover_ = false, driven_ = false;
  int left_ = 0, top_ = 0;  // logical pixels
  WindowPlacement place_;
  FramePacer pacer_;
};

DesktopPlatform::DesktopPlatform() : state_(std::make_unique<DesktopState>()) {}

DesktopPlatform::~DesktopPlatform() {
  // Contents draw on their windows: they go first.
  for (OtherMonitor& other : state_->others) other.content.reset();
  state_->others.clear();
}

const std::vector<DesktopRect>& DesktopPlatform::Monitors() const { return state_->monitors; }

bool DesktopPlatform::ToolkitOpen() const { return state_->toolkitOpen; }

void DesktopPlatform::EnsureToolkit() {
  DesktopState& state = *state_;
  if (state.toolkitOpen) return;
  OpenToolkit();
  state.toolkitOpen = true;
  state.monitors = ReadMonitors();
  const char* wanted = std::getenv("VORTEX_STATS");
  state.stats = wanted != nullptr && std::strcmp(wanted, "1") == 0;
  state.statsSince = Now();
}

void DesktopPlatform::ChooseRunScreen(std::optional<double> resolutionFactor) {
  state_->mode = resolutionFactor ? DisplayModeFor(*resolutionFactor) : std::nullopt;
}

int DesktopPlatform::ScreenWidthPixels() const {
  const_cast<DesktopPlatform*>(this)->EnsureToolkit();
  return state_->LogicalScreen(0).first;
}

int DesktopPlatform::ScreenHeightPixels() const {
  const_cast<DesktopPlatform*>(this)->EnsureToolkit();
  return state_->LogicalScreen(0).second;
}

std::unique_ptr<Window> DesktopPlatform::CreateWindow(const WindowStyle& style,
                                                      InputHandler* handler) {
  EnsureToolkit();
  return std::make_unique<DesktopWindow>(*this, CreateNativeWindow(style.title), style, handler,
                                         0);
}

std::unique_ptr<NativeWindow> DesktopPlatform::AdoptNativeWindow(unsigned long, int&, int&) {
  return nullptr;
}

std::unique_ptr<Window> DesktopPlatform::AdoptWindow(unsigned long nativeId, int width,
                                                     int height) {
  EnsureToolkit();
  int hostWidth = 0, hostHeight = 0;
  std::unique_ptr<NativeWindow> native = AdoptNativeWindow(nativeId, hostWidth, hostHeight);
  if (!native) return nullptr;
  state_->hosted = true;
  auto window = std::make_unique<DesktopWindow>(*this, std::move(native), WindowStyle{}, nullptr, -1);
  window->Adopt(width, height, hostWidth, hostHeight);
  return window;
}

void DesktopPlatform::CoverOtherMonitors() {
  EnsureToolkit();
  state_->covering = true;
  RebuildOtherMonitors();
}

void DesktopPlatform::FillOtherMonitors(MonitorContentFactory factory) {
  DesktopState& state = *state_;
  state.factory = std::move(factory);
  for (OtherMonitor& other : state.others) {
    if (other.content) continue;
    other.window->MakeDriven();
    other.content = state.factory(*other.window, other.monitor);
  }
}

// A black, topmost window on each monitor but the primary; with its content when
// the rain runs already.
void DesktopPlatform::RebuildOtherMonitors() {
  DesktopState& state = *state_;
  for (OtherMonitor& other : state.others) other.content.reset();
  state.others.clear();
  if (!state.covering) return;
  for (int monitor = 1; monitor < static_cast<int>(state.monitors.size()); ++monitor) {
    OtherMonitor other;
    other.monitor = monitor;
    other.window = std::make_unique<DesktopWindow>(*this, CreateNativeWindow(""),
                                                   WindowStyle{"", Rgb(0, 0, 0)}, nullptr,
                                                   monitor);
    other.window->MakeCover();
    const auto [width, height] = state.LogicalScreen(monitor);
    other.window->Move(0, 0, width * kTwipsPerPixel, height * kTwipsPerPixel);
    other.window->SetTopmost();
    other.window->Show();
    if (state.factory) {
      other.window->MakeDriven();
      other.content = state.factory(*other.window, monitor);
    }
    state.others.push_back(std::move(other));
  }
}

double DesktopPlatform::Rnd() { return state_->random.Next(); }

void DesktopPlatform::Randomize(double seed) { state_->random.Seed(seed); }

void DesktopPlatform::PresentAll() {
  for (DesktopWindow* window : state_->windows) window->Present();
}

void DesktopPlatform::FlushAll() {
  for (DesktopWindow* window : state_->windows) window->Flush();
}

// A display frame of `window` is due: its screen catches up with its canvas (another
// monitor's window presents at frames of its own), input runs (a huge Speed must not
// lock the user out), the other monitors' rains catch up with real time, everything
// presented goes to the display in one go, and the forms' window sleeps until real
// time reaches its clock.
void DesktopPlatform::FrameDue(DesktopWindow& window) {
  for (DesktopWindow* other : state_->windows)
    if (other == &window || !other->WaitsForOwnFrame()) other->Present();
  PollEvents();
  if (window.Driven()) return;
  PollDisplayIfDue();
  if (WaitWhileHidden()) return;  // the clocks start again from now: nothing to sleep for
  ApplyDisplayChange();
  StepOtherMonitors();
  FlushAll();
  const double now = Now();
  if (const double wake = window.Pacer().WakeTime(now); wake > now) SleepUntil(wake);
  state_->lastFrame = Now();
}

void DesktopPlatform::StepOtherMonitors() {
  DesktopState& state = *state_;
  if (state.stepping) return;
  state.stepping = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{state.stepping};
  const double now = Now();
  for (OtherMonitor& other : state.others) {
    if (!other.content) continue;
    FramePacer& pacer = other.window->Pacer();
    if (!pacer.Started() || pacer.WakeTime(now) <= now) other.content->Step();
  }
}

void DesktopPlatform::ApplyDisplayChange() {
  DesktopState& state = *state_;
  if (!state.displayChanged || state.stepping) return;
  state.displayChanged = false;
  std::vector<DesktopRect> monitors = ReadMonitors();
  if (monitors.empty() || monitors == state.monitors) return;
  state.monitors = std::move(monitors);
  for (DesktopWindow* window : state.windows)
    if (window->Monitor() == 0) window->Place();
  RebuildOtherMonitors();
}

void DesktopPlatform::DoEvents() {
  EnsureToolkit();
  DesktopState& state = *state_;
  ApplyDisplayChange();
  // While frames come (drawing goes on), a yield's changes and input go with the next
  // frame, at most 1/60 s on: presenting them now as well would double the presents
  // and the trips to the display for nothing one could see.
  const bool framesCome = state.drewSinceYield && Now() - state.lastFrame < kFrameSeconds;
  if (!framesCome) {
    PresentAll();
    if (!state.stepping) FlushAll();
    if (PollEvents() == 0 && !state.drewSinceYield && !state.stepping)
      WaitForEvents(IdleWaitMilliseconds());
  }
  if (state.stepping) return;
  WaitWhileHidden();
  StepOtherMonitors();
  CountYield();
  state.drewSinceYield = false;
}

void DesktopPlatform::AwaitTimer(double value) { state_->awaitedTimer = value; }

// How long a busy wait's yield may wait for input: until the Timer value awaited, at
// least a millisecond while it is ahead (the Timer, single precision, can lag behind
// real time by a few), nothing once it is reached.
int DesktopPlatform::IdleWaitMilliseconds() {
  DesktopState& state = *state_;
  if (!state.awaitedTimer) return kIdleWaitMilliseconds;
  double left = *state.awaitedTimer - Timer();
  if (left > kSecondsPerDay / 2) left -= kSecondsPerDay;  // the Timer passed midnight
  if (left <= 0) {
    state.awaitedTimer.reset();
    return 0;
  }
  return static_cast<int>(std::ceil(std::min(left, kLongestTimerSleep) * 1000));
}

void DesktopPlatform::PollDisplayIfDue() {
  DesktopState& state = *state_;
  if (!state.pollsDisplay || state.hosted) return;
  const double now = Now();
  if (now - state.lastDisplayPoll < kDisplayPollSeconds) return;
  state.lastDisplayPoll = now;
  state.pollsDisplay = PollDisplayVisible();
}

// While nobody can see the display the run sleeps here, waking only for the toolkit
// (input still ends the run) or to ask the display again. Then every rain goes on
// where it stopped, its clock counting from now, and every window is presented whole.
// True when it waited.
bool DesktopPlatform::WaitWhileHidden() {
  DesktopState& state = *state_;
  if (!state.hidden || state.stepping) return false;
  while (state.hidden) {
    WaitForEvents(state.pollsDisplay && !state.hosted ? static_cast<int>(kDisplayPollSeconds * 1000)
                                                      : kWaitForEvents);
    PollDisplayIfDue();
  }
  const double now = Now();
  for (DesktopWindow* window : state.windows) {
    window->Pacer().Resume(now);
    window->Invalidate();
  }
  state.lastFrame = now;
  return true;
}

void DesktopPlatform::CountYield() {
  DesktopState& state = *state_;
  if (!state.stats) return;
  if (state.drewSinceYield) ++state.drawnYields;
  const double now = Now();
  if (now - state.statsSince < 1) return;
  const PresentCounters presented = PresentTotals();
  PrintPresentStats(stderr, now - state.statsSince, static_cast<double>(state.drawnYields) / 2,
                    presented - state.presentedBefore);
  state.presentedBefore = presented;
  state.drawnYields = 0;
  state.statsSince = now;
}

void DesktopPlatform::OnKey(int keyCode, int shift) {
  DesktopWindow* active = state_->active;
  if (active && active->Handler()) active->Handler()->Form_KeyDown(keyCode, shift);
}

void DesktopPlatform::OnPointer(double x, double y, int button, int shift) {
  DesktopState& state = *state_;
  if (state.pointer && state.pointer->first == x && state.pointer->second == y) return;
  state.pointer = {x, y};
  DesktopWindow* active = state.active;
  if (active && active->Handler())
    active->Handler()->Form_MouseMove(button, shift, static_cast<float>(x - active->DesktopLeft()),
                                      static_cast<float>(y - active->DesktopTop()));
}

void DesktopPlatform::OnExposed(const NativeWindow& native) {
  for (DesktopWindow* window : state_->windows)
    if (window->Native() == &native) window->Invalidate();
}

void DesktopPlatform::OnHostResized(const NativeWindow& native, int width, int height) {
  for (DesktopWindow* window : state_->windows)
    if (window->Native() == &native && window->Monitor() < 0) window->HostResized(width, height);
}

void DesktopPlatform::OnDisplayChanged() { state_->displayChanged = true; }

// Only noted here: the run stops at its next frame or yield, outside the toolkit's
// event handling.
void DesktopPlatform::OnDisplayVisible(bool visible) { state_->hidden = !visible; }

void DesktopPlatform::OnDeactivated() {
  DesktopWindow* active = state_->active;
  if (active && active->Handler()) active->Handler()->Form_Deactivate();
}

}  // namespace vortex
