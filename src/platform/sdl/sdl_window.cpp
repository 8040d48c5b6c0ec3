/*
 * Wraps one SDL window for the X11 platform and keeps it listed in the shared SdlWindowList from
 * construction to destruction, which the platform walks to route events and total counters.
 * Presenting goes through an X11Presenter made on the first Present; releasing it adds its
 * counters to the list's retired total so PresentTotals keeps them. Foreign (adopted) windows
 * ignore bounds, showing, titles and topmost, and report no desktop pointer positions.
 */
#include "platform/sdl/sdl_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/sdl/x11_presenter.h"
#include "platform/sdl/x11_windows.h"

namespace vortex {

SdlWindow::SdlWindow(SDL_Window* window, bool foreign, SdlWindowList& list)
    : window_(window), foreign_(foreign), list_(list) {
  list_.live.push_back(this);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // Off X11 neither handle is set here; Present and PointerPosition test them before use.
  if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
    xWindow_ = info.info.x11.window;
    xDisplay_ = info.info.x11.display;
  }
}

// SDL leaves a foreign window alone when it lets go of it.
SdlWindow::~SdlWindow() {
  std::erase(list_.live, this);
  // Counters go to retired before the presenter is freed, and the presenter goes before the SDL
  // window.
  ReleasePixels();
  SDL_DestroyWindow(window_);
}

void SdlWindow::SetBounds(const DesktopRect& bounds) {
  if (foreign_) return;
  bounds_ = bounds;
  SDL_SetWindowPosition(window_, bounds.x, bounds.y);
  SDL_SetWindowSize(window_, bounds.width, bounds.height);
}

void SdlWindow::Show(bool focus) {
  if (foreign_) return;
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  if (!focus) return;
  // Without a window manager nobody gives the new window the keyboard; and with one,
  // a saver must get the keys whoever had the focus.
  SDL_SetWindowInputFocus(window_);
  // The keyboard grab keeps keys coming to this window even when another client takes the focus.
  SDL_SetWindowKeyboardGrab(window_, SDL_TRUE);
}

void SdlWindow::SetTopmost() {
  if (foreign_) return;
  SDL_SetWindowAlwaysOnTop(window_, SDL_TRUE);
  SDL_RaiseWindow(window_);
}

void SdlWindow::SetTitle(const std::string& title) {
  if (!foreign_) SDL_SetWindowTitle(window_, title.c_str());
}

void SdlWindow::Present(const Canvas& canvas, const WindowPlacement& place,
                        const std::vector<PixelRect>& rects, bool whole, Color background) {
  if (xWindow_ == 0) return;
  if (!presenter_) {
    presenter_ = std::make_unique<X11Presenter>(xWindow_);
    // A new presenter has placed nothing and shown nothing, so its first present is forced whole.
    whole = true;
  }
  // Placement is applied only on whole presents; a partial one reuses the last, so a changed
  // placement must arrive with whole set.
  if (whole) presenter_->Place(place, place.width, place.height);
  presenter_->Present(canvas, rects, whole, background);
}

void SdlWindow::Flush() {
  if (presenter_) presenter_->Flush();
}

void SdlWindow::ReleasePixels() {
  if (!presenter_) return;
  list_.retired += presenter_->Counters();
  presenter_.reset();
}

bool SdlWindow::OnDesktop(int windowX, int windowY, int& x, int& y) const {
  if (foreign_) return false;
  x = bounds_.x + windowX;
  y = bounds_.y + windowY;
  // Example: with bounds width 1920, windowX 0 or 1919 is on the edge; such a position is accepted
  // only while the X server's pointer lies inside the bounds.
  const bool onEdge = windowX <= 0 || windowY <= 0 || windowX >= bounds_.width - 1 ||
                      windowY >= bounds_.height - 1;
  if (!onEdge) return true;
  int pointerX = 0, pointerY = 0;
  if (!PointerPosition(pointerX, pointerY)) return false;
  return pointerX >= bounds_.x && pointerX < bounds_.x + bounds_.width && pointerY >= bounds_.y &&
         pointerY < bounds_.y + bounds_.height;
}

bool SdlWindow::PointerPosition(int& x, int& y) const {
  return xDisplay_ != nullptr && X11PointerPosition(xDisplay_, x, y);
}

unsigned int SdlWindow::Id() const { return SDL_GetWindowID(window_); }

// A window whose presenter has not yet been made never counts as gone.
bool SdlWindow::Gone() const { return presenter_ && presenter_->WindowGone(); }

PresentCounters SdlWindow::Counters() const {
  return presenter_ ? presenter_->Counters() : PresentCounters{};
}

}  // namespace vortex
