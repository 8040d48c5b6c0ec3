// The program's icon (resource 1) on a window, at the sizes its monitor's DPI asks
// for: the small one in the caption, the large one on the taskbar button and in
// Alt+Tab. Windows draws a window without them with its generic icon.
#pragma once

#include "platform/win32/win32_api.h"

namespace vortex {

class WindowIcons {
 public:
  WindowIcons() = default;
  ~WindowIcons();
  WindowIcons(const WindowIcons&) = delete;
  WindowIcons& operator=(const WindowIcons&) = delete;

  // Sets both icons of `window` for `dpi`; again whenever the window's DPI changes.
  void Apply(HWND window, int dpi);

 private:
  HICON small_ = nullptr;
  HICON large_ = nullptr;
};

}  // namespace vortex
