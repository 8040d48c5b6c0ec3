#include "platform/win32/win32_platform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "canvas/assets/embedded_assets.h"
#include "platform/setup_view.h"
#include "platform/win32/settings_location.h"
#include "platform/win32/win32_api.h"

// After windows.h, which they need.
#include <versionhelpers.h>
#include <wtsapi32.h>

namespace vortex {
namespace {

constexpr const char* kWindowClass = "VortexWindow";
// Named per session: a copy in another user's session is not "another copy".
constexpr const char* kInstanceMutex = "VortexScreenSaverInstance";
// GUID_CONSOLE_DISPLAY_STATE: the display of this console is off, on or dimmed
// (Windows 8 and later).
constexpr GUID kConsoleDisplayState{
    0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
// GUID_MONITOR_POWER_ON: the monitor is off or on (Vista and 7, which know no other).
constexpr GUID kMonitorPowerOn{
    0x02731015, 0x4510, 0x4526, {0x99, 0xe6, 0xe5, 0xa1, 0x7e, 0xbd, 0x1a, 0xea}};
// Off in either setting.
constexpr DWORD kDisplayOff = 0;

// Told when the display switches off (sent at once with its state now): the console
// display's state where Windows knows it, else the monitor's power.
HPOWERNOTIFY RegisterDisplayNotification(HWND window) {
  if (IsWindows8OrGreater()) {
    HPOWERNOTIFY notification = RegisterPowerSettingNotification(window, &kConsoleDisplayState,
                                                                 DEVICE_NOTIFY_WINDOW_HANDLE);
    if (notification != nullptr) return notification;
  }
  return RegisterPowerSettingNotification(window, &kMonitorPowerOn, DEVICE_NOTIFY_WINDOW_HANDLE);
}

// One line on stderr the first time a notification cannot be had (one window per
// monitor asks): the run goes on without it, drawing while nobody sees it.
void ReportUnregistered(const char* what, bool& reported) {
  if (reported) return;
  reported = true;
  std::fprintf(stderr, "vortex: not told when %s (error %lu): the rain goes on regardless\n", what,
               GetLastError());
  std::fflush(stderr);
}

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

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoA(monitor, &info)) return TRUE;
  const RECT& r = info.rcMonitor;
  const DesktopRect rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
  auto& monitors = *reinterpret_cast<std::vector<DesktopRect>*>(list);
  if (info.dwFlags & MONITORINFOF_PRIMARY)
    monitors.insert(monitors.begin(), rect);
  else
    monitors.push_back(rect);
  return TRUE;
}

}  // namespace

struct Win32Backend {
  std::optional<bool> otherCopy;
  bool displayOff = false;         // a dimmed display can still be seen
  bool sessionAway = false;        // locked, or nobody connected to it
  HANDLE instanceMutex = nullptr;  // held until the process ends
  double counterSeconds = 0;       // seconds per tick of the performance counter
};

class Win32Window final : public NativeWindow {
 public:
  Win32Window(Win32Platform& platform, const std::string& title) : platform_(platform) {
    // A tool window: no taskbar button and no place in Alt+Tab for a saver.
    window_ = CreateWindowExA(WS_EX_TOOLWINDOW, kWindowClass, title.c_str(), WS_POPUP, 0, 0, 1, 1,
                              nullptr, nullptr, GetModuleHandleA(nullptr), this);
    if (window_ == nullptr)
      platform_.Fail("cannot create a window (error " + std::to_string(GetLastError()) + ")", 1);
    // Told when nobody can see the run: the display switched off, the session locked
    // or disconnected. Without them it goes on.
    powerNotification_ = RegisterDisplayNotification(window_);
    static bool powerReported = false, sessionReported = false;
    if (powerNotification_ == nullptr)
      ReportUnregistered("the display switches off", powerReported);
    sessionNotification_ =
        WTSRegisterSessionNotification(window_, NOTIFY_FOR_THIS_SESSION) != FALSE;
    if (!sessionNotification_) ReportUnregistered("the session is locked", sessionReported);
  }

  ~Win32Window() override {
    if (powerNotification_ != nullptr) UnregisterPowerSettingNotification(powerNotification_);
    if (sessionNotification_) WTSUnRegisterSessionNotification(window_);
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }

  void SetBounds(const DesktopRect& bounds) override {
    SetWindowPos(window_, nullptr, bounds.x, bounds.y, bounds.width, bounds.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }

  void Show(bool focus) override {
    ShowWindow(window_, focus ? SW_SHOW : SW_SHOWNOACTIVATE);
    if (!focus) return;
    SetForegroundWindow(window_);
    SetFocus(window_);
  }

  void SetTopmost() override {
    SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  }

  void SetTitle(const std::string& title) override { SetWindowTextA(window_, title.c_str()); }

  void Present(const Canvas& canvas, const WindowPlacement& place,
               const std::vector<PixelRect>& rects, bool whole, Color background) override {
    HDC dc = GetDC(window_);
    if (dc == nullptr) return;
    if (whole) {
      // The margins in the background colour, then the whole canvas.
      RECT client;
      GetClientRect(window_, &client);
      ExcludeClipRect(dc, place.canvasLeft, place.canvasTop, place.canvasLeft + place.columns.dest,
                      place.canvasTop + place.rows.dest);
      HBRUSH brush = CreateSolidBrush(ColorRefOf(background));
      FillRect(dc, &client, brush);
      DeleteObject(brush);
      SelectClipRgn(dc, nullptr);
      Copy(dc, canvas, place, {0, 0, canvas.Width(), canvas.Height()});
    } else {
      for (const PixelRect& rect : rects) Copy(dc, canvas, place, rect);
    }
    ReleaseDC(window_, dc);
  }

  // GDI keeps nothing of ours between presents.
  void ReleasePixels() override {}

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
    return static_cast<LRESULT>(self->platform_.Handle(*self, message, wParam, lParam));
  }

  HWND Handle() const { return window_; }

 private:
  // Sends one canvas rectangle to the window, scaled when the screen is. The DIB
  // handed over starts at the rectangle's first row and holds exactly its rows, so the
  // source rectangle spans the whole DIB height and the bottom-up or top-down reading
  // of its y coordinate cannot differ.
  static void Copy(HDC dc, const Canvas& canvas, const WindowPlacement& place,
                   const PixelRect& rect) {
    if (rect.Empty()) return;
    const int x0 = place.columns.First(rect.left), x1 = place.columns.First(rect.right);
    const int y0 = place.rows.First(rect.top), y1 = place.rows.First(rect.bottom);
    if (x0 >= x1 || y0 >= y1) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = canvas.Width();
    info.bmiHeader.biHeight = -rect.Height();  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;  // 0x00RRGGBB is a 32-bit DIB pixel as it stands
    info.bmiHeader.biCompression = BI_RGB;
    const Color* rows = canvas.Pixels().data() + static_cast<size_t>(rect.top) * canvas.Width();
    if (place.columns.source == place.columns.dest && place.rows.source == place.rows.dest) {
      SetDIBitsToDevice(dc, place.canvasLeft + rect.left, place.canvasTop + rect.top,
                        static_cast<DWORD>(rect.Width()), static_cast<DWORD>(rect.Height()),
                        rect.left, 0, 0, static_cast<UINT>(rect.Height()), rows, &info,
                        DIB_RGB_COLORS);
    } else {
      // Whole pixels, as Stretch maps them: no blending of neighbours.
      SetStretchBltMode(dc, COLORONCOLOR);
      StretchDIBits(dc, place.canvasLeft + x0, place.canvasTop + y0, x1 - x0, y1 - y0, rect.left,
                    0, rect.Width(), rect.Height(), rows, &info, DIB_RGB_COLORS, SRCCOPY);
    }
  }

  Win32Platform& platform_;
  HWND window_ = nullptr;
  HPOWERNOTIFY powerNotification_ = nullptr;
  bool sessionNotification_ = false;
};

Win32Platform::Win32Platform() : backend_(std::make_unique<Win32Backend>()) {}

Win32Platform::~Win32Platform() = default;

void Win32Platform::OpenToolkit() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  backend_->counterSeconds = 1.0 / static_cast<double>(frequency.QuadPart);

  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = Win32Window::Procedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kWindowClass;
  if (RegisterClassA(&windowClass) == 0)
    Fail("cannot register the window class (error " + std::to_string(GetLastError()) + ")", 1);
}

std::vector<DesktopRect> Win32Platform::ReadMonitors() {
  std::vector<DesktopRect> monitors;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  if (monitors.empty()) {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    if (width <= 0 || height <= 0) Fail("cannot read the screen size", 1);
    monitors.push_back({0, 0, width, height});
  }
  return monitors;
}

std::unique_ptr<NativeWindow> Win32Platform::CreateNativeWindow(const std::string& title) {
  return std::make_unique<Win32Window>(*this, title);
}

std::intptr_t Win32Platform::Handle(Win32Window& window, unsigned message, std::uintptr_t wParam,
                                    std::intptr_t lParam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Alt combinations arrive as system keys; they end a run like any other key.
      OnKey(static_cast<int>(wParam), ShiftState());
      return 0;
    case WM_MOUSEMOVE: {
      // Desktop pixels: the same point whichever monitor's window the pointer is over.
      POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ClientToScreen(window.Handle(), &point);
      OnPointer(point.x, point.y, ButtonState(wParam), ShiftState());
      return 0;
    }
    case WM_ACTIVATEAPP:
      if (wParam == FALSE) OnDeactivated();
      return 0;
    case WM_DISPLAYCHANGE:
      OnDisplayChanged();
      return 0;
    case WM_POWERBROADCAST:
      if (wParam == PBT_POWERSETTINGCHANGE) {
        const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam);
        if (setting != nullptr &&
            (IsEqualGUID(setting->PowerSetting, kConsoleDisplayState) ||
             IsEqualGUID(setting->PowerSetting, kMonitorPowerOn)) &&
            setting->DataLength >= sizeof(DWORD)) {
          DWORD displayState;
          std::memcpy(&displayState, setting->Data, sizeof displayState);
          backend_->displayOff = displayState == kDisplayOff;
          OnDisplayVisible(!backend_->displayOff && !backend_->sessionAway);
        }
      }
      return TRUE;
    case WM_WTSSESSION_CHANGE:
      switch (wParam) {
        case WTS_SESSION_LOCK:
        case WTS_CONSOLE_DISCONNECT:
        case WTS_REMOTE_DISCONNECT: backend_->sessionAway = true; break;
        case WTS_SESSION_UNLOCK:
        case WTS_CONSOLE_CONNECT:
        case WTS_REMOTE_CONNECT: backend_->sessionAway = false; break;
        default: return 0;
      }
      OnDisplayVisible(!backend_->displayOff && !backend_->sessionAway);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the next present covers every pixel
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window.Handle(), &paint);
      EndPaint(window.Handle(), &paint);
      OnExposed(window);
      return 0;
    }
    case WM_CLOSE:
      Fail("the window was closed", 1);
    default:
      return DefWindowProcA(window.Handle(), message, wParam, lParam);
  }
}

int Win32Platform::PollEvents() {
  int count = 0;
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    ++count;
    DispatchMessageA(&message);
  }
  return count;
}

void Win32Platform::WaitForEvents(int milliseconds) {
  if (MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(milliseconds),
                                QS_ALLINPUT) == WAIT_OBJECT_0)
    PollEvents();
}

double Win32Platform::Now() {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) * backend_->counterSeconds;
}

// Sleep's granularity (15.6 ms by default) only shifts when a frame goes out: the
// pace follows the virtual clock, not the sleeps.
void Win32Platform::SleepUntil(double seconds) {
  const double ahead = seconds - Now();
  if (ahead > 0) Sleep(static_cast<DWORD>(std::ceil(ahead * 1000)));
}

bool Win32Platform::PointerPosition(int& x, int& y) {
  POINT point;
  if (!GetCursorPos(&point)) return false;
  x = point.x;
  y = point.y;
  return true;
}

void Win32Platform::Fail(const std::string& message, unsigned status) {
  while (::ShowCursor(TRUE) < 0) {
  }
  std::fprintf(stderr, "vortex: %s\n", message.c_str());
  std::fflush(nullptr);
  ExitProcess(status);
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

float Win32Platform::Timer() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  const double seconds = local.wHour * 3600.0 + local.wMinute * 60.0 + local.wSecond +
                         local.wMilliseconds / 1000.0;
  return static_cast<float>(seconds);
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
