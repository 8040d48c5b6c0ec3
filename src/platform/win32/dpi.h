// Dots per inch of monitors and windows, for a dialog that lays itself out in real
// pixels. The calls that tell a monitor's own DPI came with Windows 8.1 and 10; they
// are looked up at run time, and without them every monitor has the system's DPI.
#pragma once

#include "platform/win32/win32_api.h"

namespace vortex {

constexpr int kDefaultDpi = 96;

int MonitorDpi(HMONITOR monitor);
// The DPI Windows gives the window, else its monitor's.
int WindowDpi(HWND window);
// `value` pixels at 96 DPI, at `dpi`.
int ScaleToDpi(int value, int dpi);
// The outer size of a window with this style whose client area is `client`, at `dpi`.
SIZE FrameSizeFor(SIZE client, DWORD style, int dpi);

}  // namespace vortex
