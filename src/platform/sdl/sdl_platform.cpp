#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/random_numbers.h"
#include "core/variant.h"
#include "main/embedded_assets.h"
#include "platform/display_mode.h"
#include "platform/setup_view.h"
#include "platform/pace.h"
#include "platform/sdl/key_codes.h"
#include "platform/screen_fit.h"
#include "platform/sdl/x11_windows.h"
#include "settings/settings_file.h"

namespace vortex {
namespace {

// An event yield with nothing drawn since the last one is a busy wait (the loader's
// frame delay): waiting this long for input keeps it from spinning a core.
constexpr Uint32 kIdleWaitMilliseconds = 3;

// The one piece of state outside SdlBackend: a signal handler can reach nothing else.
volatile std::sig_atomic_t gSignal = 0;

void OnSignal(int number) { gSignal = number; }

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Returns early on a signal; the caller checks for it.
void SleepUntil(double seconds) {
  timespec until{};
  until.tv_sec = static_cast<time_t>(seconds);
  until.tv_nsec = static_cast<long>((seconds - static_cast<double>(until.tv_sec)) * 1e9);
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
}

// One lock per user session: the runtime folder when the session has one.
std::string LockFile() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime != '\0') return std::string(runtime) + "/vortex.lock";
  return "/tmp/vortex-" + std::to_string(getuid()) + ".lock";
}

}  // namespace

class SdlWindow;

struct SdlBackend {
  void OpenDisplay();
  void ApplyCursor();
  void PresentAll();
  // Runs every pending event; returns how many there were.
  int RunPendingEvents();
  void WaitForEvent(Uint32 milliseconds);
  void Dispatch(const SDL_Event& event);
  void CheckSignal();
  void CountYield();
  // Ends a run that cannot go on: cursor shown again, one line, `status`.
  [[noreturn]] void Fail(const std::string& message, int status);

  bool displayOpen = false;
  SDL_Rect screen{};  // the physical screen, in SDL's global coordinates
  int logicalWidth = 0, logicalHeight = 0;
  ScreenFit fit;
  int cursorCount = 0;
  RandomNumbers random;
  std::vector<SdlWindow*> windows;
  SdlWindow* active = nullptr;  // shown last; all key and mouse input goes to it
  std::optional<bool> otherCopy;
  int lockFd = -1;  // held open, and so locked, until the process ends
  bool drewSinceYield = false;
  // Scratch of the presentation, kept to spare allocations at every frame.
  std::vector<Uint32> row;
  std::vector<SDL_Rect> updated;
  // VORTEX_STATS: yields that followed drawing (the rain yields twice a step).
  bool stats = false;
  long drawnYields = 0;
  double statsSince = 0;
};

class SdlWindow final : public Window, private DrawObserver {
 public:
  SdlWindow(SdlBackend& backend, const WindowStyle& style, InputHandler* handler)
      : backend_(backend),
        handler_(handler),
        title_(style.title),
        background_(style.background),
        canvas_(0, 0, style.background) {
    const SDL_Rect& screen = backend_.screen;
    window_ =
        SDL_CreateWindow(title_.c_str(), screen.x, screen.y, screen.w, screen.h,
                         SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP);
    if (window_ == nullptr)
      backend_.Fail(std::string("cannot create a window: ") + SDL_GetError(), 1);
    canvas_.SetObserver(this);
    backend_.windows.push_back(this);
  }

  ~SdlWindow() override {
    auto& list = backend_.windows;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (backend_.active == this) backend_.active = nullptr;
    SDL_DestroyWindow(window_);
  }

  void Move(double left, double top, double width, double height) override {
    left_ = TwipsToPixels(left);
    top_ = TwipsToPixels(top);
    const int w = std::max(0, TwipsToPixels(width)), h = std::max(0, TwipsToPixels(height));
    if (w != canvas_.Width() || h != canvas_.Height()) {
      canvas_ = Canvas(w, h, background_);
      canvas_.SetObserver(this);
    }
    place_ = PlaceWindow(backend_.fit, left_, top_, w, h);
    SDL_SetWindowPosition(window_, backend_.screen.x + place_.left, backend_.screen.y + place_.top);
    SDL_SetWindowSize(window_, place_.width, place_.height);
    columnSource_.resize(static_cast<size_t>(std::max(0, place_.columns.dest)));
    for (int x = 0; x < place_.columns.dest; ++x)
      columnSource_[static_cast<size_t>(x)] = place_.columns.SourceOf(x);
    repaint_ = true;
  }

  void SetTopmost() override {
    SDL_SetWindowAlwaysOnTop(window_, SDL_TRUE);
    SDL_RaiseWindow(window_);
  }

  void Show() override {
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    // Without a window manager nobody gives the new window the keyboard.
    SDL_SetWindowInputFocus(window_);
    shown_ = true;
    repaint_ = true;
    backend_.active = this;
    Present();
  }

  void SetTitle(const std::string& title) override {
    title_ = title;
    SDL_SetWindowTitle(window_, title_.c_str());
  }
  std::string Title() const override { return title_; }
  Canvas& Surface() override { return canvas_; }
  void Release() override {
    SDL_HideWindow(window_);
    shown_ = false;
    canvas_ = Canvas(0, 0, background_);
  }

  Uint32 Id() const { return SDL_GetWindowID(window_); }
  InputHandler* Handler() const { return handler_; }
  void Invalidate() { repaint_ = true; }
  // Where a physical screen position lies on the canvas (unrounded logical pixels).
  float CanvasX(float screenX) const {
    return backend_.fit.LogicalX(screenX) - static_cast<float>(left_);
  }
  float CanvasY(float screenY) const {
    return backend_.fit.LogicalY(screenY) - static_cast<float>(top_);
  }
  int WindowLeft() const { return place_.left; }
  int WindowTop() const { return place_.top; }

  // Puts what changed since the last time on screen; all of the canvas after a
  // move, a show or an exposure.
  void Present() {
    if (!shown_) return;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    std::vector<PixelRect> dirty = canvas_.TakeDirty();
    if (!repaint_ && dirty.empty()) return;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    std::vector<SDL_Rect>& updated = backend_.updated;
    updated.clear();
    if (repaint_) {
      SDL_FillRect(
          surface, nullptr,
          SDL_MapRGB(surface->format, static_cast<Uint8>(background_ >> 16),
                     static_cast<Uint8>(background_ >> 8), static_cast<Uint8>(background_)));
      Copy({0, 0, canvas_.Width(), canvas_.Height()}, surface);
    } else {
      for (const PixelRect& rect : dirty) {
        SDL_Rect copied = Copy(rect, surface);
        if (copied.w > 0 && copied.h > 0) updated.push_back(copied);
      }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (repaint_)
      SDL_UpdateWindowSurface(window_);
    else if (!updated.empty())
      SDL_UpdateWindowSurfaceRects(window_, updated.data(), static_cast<int>(updated.size()));
    repaint_ = false;
  }

 private:
  // Scales one canvas rectangle into the window surface; returns the surface
  // rectangle written (empty when nothing was).
  SDL_Rect Copy(const PixelRect& rect, SDL_Surface* surface) {
    if (canvas_.Width() == 0 || canvas_.Height() == 0) return {};
    // Clipped to the surface too, in case the window did not get the size it asked for.
    const int x0 = std::max(place_.columns.First(rect.left), -place_.canvasLeft);
    const int x1 = std::min(place_.columns.First(rect.right), surface->w - place_.canvasLeft);
    const int y0 = std::max(place_.rows.First(rect.top), -place_.canvasTop);
    const int y1 = std::min(place_.rows.First(rect.bottom), surface->h - place_.canvasTop);
    if (x0 >= x1 || y0 >= y1) return {};
    const Uint32 format = surface->format->format;
    // 0x00RRGGBB is SDL's RGB888, the usual 24-bit X visual: written in place. Any
    // other surface format goes through a row of RGB888 and SDL's conversion.
    const bool direct = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
    const Uint32 alpha = format == SDL_PIXELFORMAT_ARGB8888 ? 0xFF000000u : 0;
    std::vector<Uint32>& row = backend_.row;
    row.resize(static_cast<size_t>(x1 - x0));
    const Color* pixels = canvas_.Pixels().data();
    for (int y = y0; y < y1; ++y) {
      const Color* source = pixels + static_cast<size_t>(place_.rows.SourceOf(y)) * canvas_.Width();
      auto* target = static_cast<Uint8*>(surface->pixels) +
                     static_cast<ptrdiff_t>(place_.canvasTop + y) * surface->pitch +
                     static_cast<ptrdiff_t>(place_.canvasLeft + x0) * surface->format->BytesPerPixel;
      Uint32* out = direct ? reinterpret_cast<Uint32*>(target) : row.data();
      for (int x = x0; x < x1; ++x)
        out[x - x0] = source[columnSource_[static_cast<size_t>(x)]] | alpha;
      if (!direct)
        SDL_ConvertPixels(x1 - x0, 1, SDL_PIXELFORMAT_RGB888, row.data(),
                          static_cast<int>(row.size() * sizeof(Uint32)), format, target,
                          surface->pitch);
    }
    return {place_.canvasLeft + x0, place_.canvasTop + y0, x1 - x0, y1 - y0};
  }

  // Each drawing operation costs its share of virtual time; when a frame is due the
  // screen catches up with the canvas, input runs (a huge Speed must not lock the
  // user out) and the process sleeps until real time reaches the virtual clock.
  void AfterDraw() override {
    backend_.drewSinceYield = true;
    if (!pacer_.Tick(Now)) return;
    backend_.PresentAll();
    backend_.RunPendingEvents();
    const double now = Now();
    if (const double wake = pacer_.WakeTime(now); wake > now) SleepUntil(wake);
    backend_.CheckSignal();
  }

  SdlBackend& backend_;
  InputHandler* handler_;
  std::string title_;
  Color background_;
  Canvas canvas_;
  SDL_Window* window_ = nullptr;
  bool shown_ = false, repaint_ = true;
  int left_ = 0, top_ = 0;  // logical pixels
  // Physical pixels: the window on the screen, and the canvas's picture in the window.
  WindowPlacement place_;
  std::vector<int> columnSource_;  // place_.columns.SourceOf for each picture column
  FramePacer pacer_;
};

void SdlBackend::OpenDisplay() {
  if (displayOpen) return;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // ours below end the run cleanly
  // The X display only (SDL_VIDEODRIVER may still choose): without one SDL would fall
  // back to drawing off screen, an invisible saver that never ends.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  // Window surfaces straight through X (shared memory), not through an OpenGL texture:
  // without a GPU that is Mesa's software renderer, many megabytes and threads.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // SDL would hold off the desktop's screen blanking; a screen saver must not.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    const char* display = std::getenv("DISPLAY");
    const std::string name =
        display != nullptr && *display != '\0' ? std::string(" ") + display : "";
    Fail("cannot open the display" + name + ": " + SDL_GetError(), 1);
  }
  displayOpen = true;
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) X11EndOnLostDisplay();
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaction(number, &action, nullptr);

  if (SDL_GetDisplayBounds(0, &screen) != 0)
    Fail(std::string("cannot read the screen size: ") + SDL_GetError(), 1);
  // The run shows the display mode of its ResolutionFactor, scaled to the screen.
  Variant speed, spare2, spare3, factor, faders;
  ReadSettings(DefaultSettingsFile(), speed, spare2, spare3, factor, faders);
  const auto mode = factor.IsNumber() ? DisplayModeFor(factor.Number()) : std::nullopt;
  logicalWidth = mode ? mode->first : screen.w;
  logicalHeight = mode ? mode->second : screen.h;
  fit = ScreenFit(logicalWidth, logicalHeight, screen.w, screen.h);
  ApplyCursor();

  const char* wanted = std::getenv("VORTEX_STATS");
  stats = wanted != nullptr && std::strcmp(wanted, "1") == 0;
  statsSince = Now();
}

void SdlBackend::ApplyCursor() {
  if (displayOpen) SDL_ShowCursor(cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

void SdlBackend::PresentAll() {
  for (SdlWindow* window : windows) window->Present();
}

int SdlBackend::RunPendingEvents() {
  CheckSignal();
  int count = 0;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    ++count;
    Dispatch(event);
  }
  return count;
}

void SdlBackend::WaitForEvent(Uint32 milliseconds) {
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, static_cast<int>(milliseconds))) {
    Dispatch(event);
    RunPendingEvents();
  }
}

void SdlBackend::Dispatch(const SDL_Event& event) {
  auto windowWithId = [&](Uint32 id) -> SdlWindow* {
    for (SdlWindow* window : windows)
      if (window->Id() == id) return window;
    return nullptr;
  };
  InputHandler* handler = active ? active->Handler() : nullptr;
  switch (event.type) {
    case SDL_KEYDOWN:
      if (handler)
        handler->Form_KeyDown(VirtualKeyFor(event.key.keysym.sym),
                              ShiftStateFor(event.key.keysym.mod));
      break;
    case SDL_MOUSEMOTION:
      if (handler) {
        // The pointer event may name another of our windows; go through the screen.
        const SdlWindow* from = windowWithId(event.motion.windowID);
        const float x = static_cast<float>(event.motion.x + (from ? from->WindowLeft() : 0));
        const float y = static_cast<float>(event.motion.y + (from ? from->WindowTop() : 0));
        handler->Form_MouseMove(ButtonStateFor(event.motion.state),
                                ShiftStateFor(SDL_GetModState()), active->CanvasX(x),
                                active->CanvasY(y));
      }
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          if (SdlWindow* window = windowWithId(event.window.windowID)) window->Invalidate();
          break;
        case SDL_WINDOWEVENT_CLOSE:
          Fail("the window was closed", 1);
      }
      break;
    case SDL_QUIT:
      Fail("the display asked the saver to quit", 1);
  }
}

void SdlBackend::CheckSignal() {
  if (const int number = gSignal; number != 0)
    Fail(std::string("ended by signal ") + std::to_string(number) + " (" + strsignal(number) + ")",
         128 + number);
}

void SdlBackend::CountYield() {
  if (!stats) return;
  if (drewSinceYield) ++drawnYields;
  const double now = Now();
  if (now - statsSince < 1) return;
  std::fprintf(stderr, "vortex: %.1f steps/s\n",
               static_cast<double>(drawnYields) / 2 / (now - statsSince));
  drawnYields = 0;
  statsSince = now;
}

void SdlBackend::Fail(const std::string& message, int status) {
  while (cursorCount < 0) ++cursorCount;
  ApplyCursor();
  std::fprintf(stderr, "vortex: %s\n", message.c_str());
  std::fflush(nullptr);
  std::_Exit(status);
}

SdlPlatform::SdlPlatform() : backend_(std::make_unique<SdlBackend>()) {}

SdlPlatform::~SdlPlatform() = default;

int SdlPlatform::ScreenWidthPixels() const {
  backend_->OpenDisplay();
  return backend_->logicalWidth;
}

int SdlPlatform::ScreenHeightPixels() const {
  backend_->OpenDisplay();
  return backend_->logicalHeight;
}

std::unique_ptr<Window> SdlPlatform::CreateWindow(const WindowStyle& style, InputHandler* handler) {
  backend_->OpenDisplay();
  return std::make_unique<SdlWindow>(*backend_, style, handler);
}

int SdlPlatform::ShowCursor(bool show) {
  backend_->cursorCount += show ? 1 : -1;
  backend_->ApplyCursor();
  return backend_->cursorCount;
}

bool SdlPlatform::FindWindowByTitle(const std::string& title) {
  return X11TopLevelWindowTitled(title);
}

// The first call takes the lock and keeps it; the kernel drops it when the process
// ends, however it ends. A lock that cannot be tried counts as no other copy.
bool SdlPlatform::PrevInstance() {
  SdlBackend& backend = *backend_;
  if (backend.otherCopy) return *backend.otherCopy;
  const int fd = open(LockFile().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  bool held = false;
  if (fd >= 0) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      backend.lockFd = fd;
    } else {
      held = errno == EWOULDBLOCK;
      close(fd);
    }
  }
  backend.otherCopy = held;
  return held;
}

double SdlPlatform::Rnd() { return backend_->random.Next(); }

void SdlPlatform::Randomize(double seed) { backend_->random.Seed(seed); }

float SdlPlatform::Timer() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
                         static_cast<double>(now.tv_nsec) * 1e-9;
  return static_cast<float>(seconds);
}

void SdlPlatform::DoEvents() {
  SdlBackend& backend = *backend_;
  backend.OpenDisplay();
  backend.PresentAll();
  if (backend.RunPendingEvents() == 0 && !backend.drewSinceYield)
    backend.WaitForEvent(kIdleWaitMilliseconds);
  backend.CountYield();
  backend.drewSinceYield = false;
}

std::filesystem::path SdlPlatform::SettingsFile() const { return DefaultSettingsFile(); }

void SdlPlatform::ShowSetupForm(SetupForm& form) {
  RunSetupDialog(form, EmbeddedDialogBackground());
}

void SdlPlatform::EndProcessNow(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace vortex
