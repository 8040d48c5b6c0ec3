#include "platform/win32/window_icons.h"

#include "platform/win32/dpi.h"

namespace vortex {
namespace {

constexpr int kIconResource = 1;
// SM_CXSMICON and SM_CXICON at 96 DPI: the icon file holds these and the sizes that
// 125 % to 400 % scaling ask for, so LoadImage finds each drawn, not stretched.
constexpr int kSmallIcon = 16;
constexpr int kLargeIcon = 32;

HICON LoadIconOfSize(int size) {
  return static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kIconResource),
                                       IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

}  // namespace

WindowIcons::~WindowIcons() {
  if (small_ != nullptr) DestroyIcon(small_);
  if (large_ != nullptr) DestroyIcon(large_);
}

void WindowIcons::Apply(HWND window, int dpi) {
  HICON small = LoadIconOfSize(ScaleToDpi(kSmallIcon, dpi));
  HICON large = LoadIconOfSize(ScaleToDpi(kLargeIcon, dpi));
  SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
  // The window no longer shows the ones it had.
  if (small_ != nullptr) DestroyIcon(small_);
  if (large_ != nullptr) DestroyIcon(large_);
  small_ = small;
  large_ = large;
}

}  // namespace vortex
