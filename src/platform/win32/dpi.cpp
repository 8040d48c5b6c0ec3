/*
 * Finds the DPI of monitors and windows and sizes window frames for it, through shcore.dll and
 * user32.dll calls looked up once each into function-local statics. When a call is absent or
 * fails, each function falls back one step: WindowDpi to MonitorDpi, MonitorDpi to the screen's
 * LOGPIXELSY, and FrameSizeFor to AdjustWindowRectEx without a DPI.
 */
#include "platform/win32/dpi.h"

namespace vortex {
namespace {

// MDT_EFFECTIVE_DPI, as <shellscalingapi.h> names it.
constexpr int kEffectiveDpi = 0;

using GetDpiForMonitorCall = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiCall = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

// A function of a system library, or null where this Windows lacks it.
template <typename Call>
Call Lookup(const char* library, const char* name) {
  HMODULE module = GetModuleHandleA(library);
  // A library not yet in the process is loaded here and stays loaded.
  if (module == nullptr) module = LoadLibraryA(library);
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

int SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // A screen that reports no DPI counts as 96.
  return dpi > 0 ? dpi : kDefaultDpi;
}

}  // namespace

int MonitorDpi(HMONITOR monitor) {
  static const auto getDpiForMonitor = Lookup<GetDpiForMonitorCall>("shcore.dll", "GetDpiForMonitor");
  UINT x = 0, y = 0;
  // Only the vertical DPI is used; a failed call, a null monitor or 0 falls to the system DPI.
  if (getDpiForMonitor != nullptr && monitor != nullptr &&
      SUCCEEDED(getDpiForMonitor(monitor, kEffectiveDpi, &x, &y)) && y > 0)
    return static_cast<int>(y);
  return SystemDpi();
}

int WindowDpi(HWND window) {
  static const auto getDpiForWindow = Lookup<GetDpiForWindowCall>("user32.dll", "GetDpiForWindow");
  if (getDpiForWindow != nullptr) {
    const UINT dpi = getDpiForWindow(window);
    if (dpi > 0) return static_cast<int>(dpi);
  }
  return MonitorDpi(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
}

// MulDiv rounds to nearest: 15 at 144 DPI is 22.5, giving 23.
int ScaleToDpi(int value, int dpi) { return MulDiv(value, dpi, kDefaultDpi); }

SIZE FrameSizeFor(SIZE client, DWORD style, int dpi) {
  static const auto adjustForDpi =
      Lookup<AdjustWindowRectExForDpiCall>("user32.dll", "AdjustWindowRectExForDpi");
  RECT frame{0, 0, client.cx, client.cy};
  // No menu and no extended style; the fallback sizes the frame for the system DPI.
  if (adjustForDpi == nullptr || !adjustForDpi(&frame, style, FALSE, 0, static_cast<UINT>(dpi)))
    AdjustWindowRectEx(&frame, style, FALSE, 0);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

}  // namespace vortex
