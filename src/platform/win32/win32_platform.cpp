#include "platform/win32/win32_platform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/random_numbers.h"
#include "core/variant.h"
#include "main/embedded_assets.h"
#include "platform/display_mode.h"
#include "platform/pace.h"
#include "platform/screen_fit.h"
#include "platform/setup_view.h"
#include "platform/win32/settings_location.h"
#include "platform/win32/win32_api.h"
#include "settings/settings_file.h"

// After windows.h, which it needs.
#include <timeapi.h>

namespace vortex {
namespace {

// An event yield with nothing drawn since the last one is a busy wait (the loader's
// frame delay): waiting this long for input keeps it from spinning a core.
constexpr DWORD kIdleWaitMilliseconds = 3;
constexpr const char* kWindowClass = "VortexWindow";
// Named per session: a copy in another user's session is not "another copy".
constexpr const char* kInstanceMutex = "VortexScreenSaverInstance";

COLORREF ColorRefOf(Color color) {
  return RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

// 1 Shift, 2 Ctrl, 4 Alt, as the forms' KeyDown and MouseMove receive them.
int ShiftState() {
  return (GetKeyState(VK_SHIFT) < 0 ? 1 : 0) | (GetKeyState(VK_CONTROL) < 0 ? 2 : 0) |
         (GetKeyState(VK_MENU) < 0 ? 4 : 0);
}

// 1 left, 2 right, 4 middle, from the key state of a mouse message.
int ButtonState(WPARAM keys) {
  return ((keys & MK_LBUTTON) ? 1 : 0) | ((keys & MK_RBUTTON) ? 2 : 0) |
         ((keys & MK_MBUTTON) ? 4 : 0);
}

}  // namespace

class Win32Window;

struct Win32Backend {
  void OpenDisplay();
  void PresentAll();
  // Runs every pending message; returns how many there were.
  int RunPendingMessages();
  void WaitForMessage(DWORD milliseconds);
  double Now() const;
  void SleepUntil(double seconds) const;
  // Ends a run that cannot go on: cursor shown again, one line, `status`.
  [[noreturn]] void Fail(const std::string& message, UINT status);

  bool displayOpen = false;
  int screenWidth = 0, screenHeight = 0;  // the physical screen
  int logicalWidth = 0, logicalHeight = 0;
  ScreenFit fit;
  RandomNumbers random;
  std::vector<Win32Window*> windows;
  Win32Window* active = nullptr;  // shown last; all key and mouse input goes to it
  std::optional<bool> otherCopy;
  HANDLE instanceMutex = nullptr;  // held until the process ends
  bool drewSinceYield = false;
  double counterSeconds = 0;  // seconds per tick of the performance counter
};

class Win32Window final : public Window, private DrawObserver {
 public:
  Win32Window(Win32Backend& backend, const WindowStyle& style, InputHandler* handler)
      : backend_(backend),
        handler_(handler),
        title_(style.title),
        background_(style.background),
        canvas_(0, 0, style.background) {
    window_ = CreateWindowExA(0, kWindowClass, title_.c_str(), WS_POPUP, 0, 0,
                              backend_.screenWidth, backend_.screenHeight, nullptr, nullptr,
                              GetModuleHandleA(nullptr), this);
    if (window_ == nullptr)
      backend_.Fail("cannot create a window (error " + std::to_string(GetLastError()) + ")", 1);
    canvas_.SetObserver(this);
    backend_.windows.push_back(this);
  }

  ~Win32Window() override {
    auto& list = backend_.windows;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (backend_.active == this) backend_.active = nullptr;
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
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
    SetWindowPos(window_, nullptr, place_.left, place_.top, place_.width, place_.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    repaint_ = true;
  }

  void SetTopmost() override {
    SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
  }

  void Show() override {
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    SetFocus(window_);
    shown_ = true;
    repaint_ = true;
    backend_.active = this;
    Present();
  }

  void SetTitle(const std::string& title) override {
    title_ = title;
    SetWindowTextA(window_, title_.c_str());
  }
  std::string Title() const override { return title_; }
  Canvas& Surface() override { return canvas_; }
  void Release() override {
    ShowWindow(window_, SW_HIDE);
    shown_ = false;
    canvas_ = Canvas(0, 0, background_);
  }

  // Puts what changed since the last time on screen; all of the window after a move
  // or a show.
  void Present() {
    if (!shown_) return;
    std::vector<PixelRect> dirty = canvas_.TakeDirty();
    if (!repaint_ && dirty.empty()) return;
    HDC dc = GetDC(window_);
    if (dc == nullptr) return;
    if (repaint_) {
      PaintAll(dc);
    } else {
      for (const PixelRect& rect : dirty) Copy(dc, rect);
    }
    ReleaseDC(window_, dc);
    repaint_ = false;
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      auto* created = static_cast<Win32Window*>(create->lpCreateParams);
      // Messages arrive before CreateWindowExA returns the handle.
      created->window_ = window;
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
  }

 private:
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    Win32Window* active = backend_.active;
    InputHandler* handler = active ? active->handler_ : nullptr;
    switch (message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        // Alt combinations arrive as system keys; they end a run like any other key.
        if (handler) handler->Form_KeyDown(static_cast<int>(wParam), ShiftState());
        return 0;
      case WM_MOUSEMOVE:
        if (handler) {
          // The message may come from another of our windows; go through the screen.
          const float x = static_cast<float>(static_cast<short>(LOWORD(lParam)) + place_.left);
          const float y = static_cast<float>(static_cast<short>(HIWORD(lParam)) + place_.top);
          handler->Form_MouseMove(ButtonState(wParam), ShiftState(), active->CanvasX(x),
                                  active->CanvasY(y));
        }
        return 0;
      case WM_ERASEBKGND:
        return 1;  // WM_PAINT covers every pixel
      case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window_, &paint);
        if (dc != nullptr) PaintAll(dc);
        EndPaint(window_, &paint);
        return 0;
      }
      case WM_CLOSE:
        backend_.Fail("the window was closed", 1);
      default:
        return DefWindowProcA(window_, message, wParam, lParam);
    }
  }

  // Where a physical screen position lies on the canvas (unrounded logical pixels).
  float CanvasX(float screenX) const {
    return backend_.fit.LogicalX(screenX) - static_cast<float>(left_);
  }
  float CanvasY(float screenY) const {
    return backend_.fit.LogicalY(screenY) - static_cast<float>(top_);
  }

  // The margins in the background colour, then the whole canvas.
  void PaintAll(HDC dc) {
    RECT client;
    GetClientRect(window_, &client);
    ExcludeClipRect(dc, place_.canvasLeft, place_.canvasTop, place_.canvasLeft + place_.columns.dest,
                    place_.canvasTop + place_.rows.dest);
    HBRUSH brush = CreateSolidBrush(ColorRefOf(background_));
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    SelectClipRgn(dc, nullptr);
    Copy(dc, {0, 0, canvas_.Width(), canvas_.Height()});
  }

  // Sends one canvas rectangle to the window, scaled when the screen is. The DIB
  // handed over starts at the rectangle's first row and holds exactly its rows, so the
  // source rectangle spans the whole DIB height and the bottom-up or top-down reading
  // of its y coordinate cannot differ.
  void Copy(HDC dc, const PixelRect& rect) {
    if (rect.Empty()) return;
    const int x0 = place_.columns.First(rect.left), x1 = place_.columns.First(rect.right);
    const int y0 = place_.rows.First(rect.top), y1 = place_.rows.First(rect.bottom);
    if (x0 >= x1 || y0 >= y1) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = canvas_.Width();
    info.bmiHeader.biHeight = -rect.Height();  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;  // 0x00RRGGBB is a 32-bit DIB pixel as it stands
    info.bmiHeader.biCompression = BI_RGB;
    const Color* rows =
        canvas_.Pixels().data() + static_cast<size_t>(rect.top) * canvas_.Width();
    if (place_.columns.source == place_.columns.dest && place_.rows.source == place_.rows.dest) {
      SetDIBitsToDevice(dc, place_.canvasLeft + rect.left, place_.canvasTop + rect.top,
                        static_cast<DWORD>(rect.Width()), static_cast<DWORD>(rect.Height()),
                        rect.left, 0, 0, static_cast<UINT>(rect.Height()), rows, &info,
                        DIB_RGB_COLORS);
    } else {
      // Whole pixels, as Stretch maps them: no blending of neighbours.
      SetStretchBltMode(dc, COLORONCOLOR);
      StretchDIBits(dc, place_.canvasLeft + x0, place_.canvasTop + y0, x1 - x0, y1 - y0, rect.left, 0,
                    rect.Width(), rect.Height(), rows, &info, DIB_RGB_COLORS, SRCCOPY);
    }
  }

  // Each drawing operation costs its share of virtual time; when a frame is due the
  // screen catches up with the canvas, input runs (a huge Speed must not lock the
  // user out) and the process sleeps until real time reaches the virtual clock.
  void AfterDraw() override {
    backend_.drewSinceYield = true;
    if (!pacer_.Tick([this] { return backend_.Now(); })) return;
    backend_.PresentAll();
    backend_.RunPendingMessages();
    const double now = backend_.Now();
    if (const double wake = pacer_.WakeTime(now); wake > now) backend_.SleepUntil(wake);
  }

  Win32Backend& backend_;
  InputHandler* handler_;
  std::string title_;
  Color background_;
  Canvas canvas_;
  HWND window_ = nullptr;
  bool shown_ = false, repaint_ = true;
  int left_ = 0, top_ = 0;  // logical pixels
  // Physical pixels: the window on the screen, and the canvas's picture in the window.
  WindowPlacement place_;
  FramePacer pacer_;
};

void Win32Backend::OpenDisplay() {
  if (displayOpen) return;
  displayOpen = true;
  // Real pixels: a saver scaled up by the desktop would be blurred.
  SetProcessDPIAware();
  // Frames are 1/60 s apart; the default sleep granularity is about as long.
  timeBeginPeriod(1);
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  counterSeconds = 1.0 / static_cast<double>(frequency.QuadPart);

  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = Win32Window::Procedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kWindowClass;
  if (RegisterClassA(&windowClass) == 0)
    Fail("cannot register the window class (error " + std::to_string(GetLastError()) + ")", 1);

  screenWidth = GetSystemMetrics(SM_CXSCREEN);
  screenHeight = GetSystemMetrics(SM_CYSCREEN);
  if (screenWidth <= 0 || screenHeight <= 0) Fail("cannot read the screen size", 1);
  // The run shows the display mode of its ResolutionFactor, scaled to the screen.
  Variant speed, spare2, spare3, factor, faders;
  ReadSettings(WindowsSettingsFile(), speed, spare2, spare3, factor, faders);
  const auto mode = factor.IsNumber() ? DisplayModeFor(factor.Number()) : std::nullopt;
  logicalWidth = mode ? mode->first : screenWidth;
  logicalHeight = mode ? mode->second : screenHeight;
  fit = ScreenFit(logicalWidth, logicalHeight, screenWidth, screenHeight);
}

void Win32Backend::PresentAll() {
  for (Win32Window* window : windows) window->Present();
}

int Win32Backend::RunPendingMessages() {
  int count = 0;
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    ++count;
    DispatchMessageA(&message);
  }
  return count;
}

void Win32Backend::WaitForMessage(DWORD milliseconds) {
  if (MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, QS_ALLINPUT) == WAIT_OBJECT_0)
    RunPendingMessages();
}

double Win32Backend::Now() const {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) * counterSeconds;
}

void Win32Backend::SleepUntil(double seconds) const {
  const double ahead = seconds - Now();
  if (ahead > 0) Sleep(static_cast<DWORD>(std::ceil(ahead * 1000)));
}

void Win32Backend::Fail(const std::string& message, UINT status) {
  while (::ShowCursor(TRUE) < 0) {
  }
  std::fprintf(stderr, "vortex: %s\n", message.c_str());
  std::fflush(nullptr);
  ExitProcess(status);
}

Win32Platform::Win32Platform() : backend_(std::make_unique<Win32Backend>()) {}

Win32Platform::~Win32Platform() = default;

int Win32Platform::ScreenWidthPixels() const {
  backend_->OpenDisplay();
  return backend_->logicalWidth;
}

int Win32Platform::ScreenHeightPixels() const {
  backend_->OpenDisplay();
  return backend_->logicalHeight;
}

std::unique_ptr<Window> Win32Platform::CreateWindow(const WindowStyle& style,
                                                    InputHandler* handler) {
  backend_->OpenDisplay();
  return std::make_unique<Win32Window>(*backend_, style, handler);
}

int Win32Platform::ShowCursor(bool show) { return ::ShowCursor(show ? TRUE : FALSE); }

bool Win32Platform::FindWindowByTitle(const std::string& title) {
  return FindWindowA(nullptr, title.c_str()) != nullptr;
}

// The first call creates the mutex and keeps it; the system drops it when the process
// ends, however it ends. A mutex that cannot be created counts as no other copy.
bool Win32Platform::PrevInstance() {
  Win32Backend& backend = *backend_;
  if (backend.otherCopy) return *backend.otherCopy;
  backend.instanceMutex = CreateMutexA(nullptr, FALSE, kInstanceMutex);
  backend.otherCopy = backend.instanceMutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
  return *backend.otherCopy;
}

double Win32Platform::Rnd() { return backend_->random.Next(); }

void Win32Platform::Randomize(double seed) { backend_->random.Seed(seed); }

float Win32Platform::Timer() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  const double seconds = local.wHour * 3600.0 + local.wMinute * 60.0 + local.wSecond +
                         local.wMilliseconds / 1000.0;
  return static_cast<float>(seconds);
}

void Win32Platform::DoEvents() {
  Win32Backend& backend = *backend_;
  backend.OpenDisplay();
  backend.PresentAll();
  if (backend.RunPendingMessages() == 0 && !backend.drewSinceYield)
    backend.WaitForMessage(kIdleWaitMilliseconds);
  backend.drewSinceYield = false;
}

std::filesystem::path Win32Platform::SettingsFile() const { return WindowsSettingsFile(); }

void Win32Platform::ShowSetupForm(SetupForm& form) {
  RunSetupDialog(form, EmbeddedDialogBackground(), dialogOwner_);
}

void Win32Platform::EndProcessNow(int status) {
  std::fflush(nullptr);
  ExitProcess(static_cast<UINT>(status));
}

}  // namespace vortex
