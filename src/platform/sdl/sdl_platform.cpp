#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl/key_codes.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/x11_windows.h"

namespace vortex {

struct SdlBackend {
  SdlWindow* WindowWithId(Uint32 id) const {
    for (SdlWindow* window : windows.live)
      if (window->Id() == id) return window;
    return nullptr;
  }

  bool displayOpen = false;
  bool hosted = false;  // drawing into a daemon's window: it ends us, quietly
  SdlWindowList windows;
};

SdlPlatform::SdlPlatform(std::filesystem::path settingsFile)
    : PosixPlatform(std::move(settingsFile)), backend_(std::make_unique<SdlBackend>()) {}

SdlPlatform::~SdlPlatform() = default;

void SdlPlatform::OpenToolkit() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // ours below end the run cleanly
  // The X display only (SDL_VIDEODRIVER may still choose): without one SDL would fall
  // back to drawing off screen, an invisible saver that never ends.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  // SDL would hold off the desktop's screen blanking; a screen saver must not.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // WM_CLASS names the installed vortex.desktop, whose icon shells show for the run's
  // windows; SDL reads it from the environment.
  setenv("SDL_VIDEO_X11_WMCLASS", "vortex", 1);
  // SDL_Init connects to the session bus, for features a saver does not use, and no
  // hint turns that off. Without a bus address libdbus would start dbus-launch and a
  // dbus-daemon for the display, and they outlive us: only the session's own bus in
  // the runtime folder is to be used, and none launched.
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (bus == nullptr || *bus == '\0') setenv("DBUS_SESSION_BUS_ADDRESS", "unix:runtime=yes", 1);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    const char* display = std::getenv("DISPLAY");
    const std::string name =
        display != nullptr && *display != '\0' ? std::string(" ") + display : "";
    Fail("cannot open the display" + name + ": " + SDL_GetError(), 1);
  }
  backend_->displayOpen = true;
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) X11EndOnLostDisplay();
  // A daemon's window that goes away arrives as a raw X event.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  CatchSignals();
  ApplyCursor(CursorShown());
}

std::vector<DesktopRect> SdlPlatform::ReadMonitors() {
  // SDL lists the primary monitor first.
  std::vector<DesktopRect> monitors;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) == 0 && bounds.w > 0 && bounds.h > 0)
      monitors.push_back({bounds.x, bounds.y, bounds.w, bounds.h});
  }
  if (monitors.empty()) Fail(std::string("cannot read the screen size: ") + SDL_GetError(), 1);
  return monitors;
}

std::unique_ptr<NativeWindow> SdlPlatform::CreateNativeWindow(const std::string& title) {
  SDL_Window* window =
      SDL_CreateWindow(title.c_str(), 0, 0, 1, 1,
                       SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP);
  if (window == nullptr) Fail(std::string("cannot create a window: ") + SDL_GetError(), 1);
  return std::make_unique<SdlWindow>(window, false, backend_->windows);
}

std::unique_ptr<NativeWindow> SdlPlatform::AdoptNativeWindow(unsigned long nativeId, int& width,
                                                             int& height) {
  const unsigned long id = nativeId != 0 ? nativeId : X11DesktopRoot();
  if (id == 0) Fail("there is no window to draw into", 1);
  const std::string refusal = X11WindowRefusal(id, width, height);
  if (!refusal.empty()) Fail(refusal, 1);
  SDL_Window* window = SDL_CreateWindowFrom(reinterpret_cast<const void*>(id));
  if (window == nullptr) Fail(std::string("cannot draw into the window: ") + SDL_GetError(), 1);
  // SDL asks for no events of a window it did not make; resizes, exposures and the
  // window's end are all this mode needs.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
    X11WatchWindow(info.info.x11.display, id);
  backend_->hosted = true;
  EndSignalsQuietly();
  return std::make_unique<SdlWindow>(window, true, backend_->windows);
}

int SdlPlatform::PollEvents() {
  CheckSignal();
  for (SdlWindow* window : backend_->windows.live)
    if (window->Foreign() && window->Gone()) EndProcess(0);
  // SDL's own pump costs several trips to the server each time; one read that does
  // not wait tells whether there is anything to pump.
  const auto& live = backend_->windows.live;
  if (!live.empty() && live.front()->XDisplay() != nullptr &&
      !X11EventsWaiting(live.front()->XDisplay()) &&
      SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 0)
    return 0;
  int count = 0;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    ++count;
    Dispatch(&event);
  }
  return count;
}

void SdlPlatform::WaitForEvents(int milliseconds) {
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, milliseconds)) {
    Dispatch(&event);
    PollEvents();
  }
}

void SdlPlatform::Dispatch(const void* raw) {
  const SDL_Event& event = *static_cast<const SDL_Event*>(raw);
  SdlBackend& backend = *backend_;
  switch (event.type) {
    case SDL_KEYDOWN:
      OnKey(VirtualKeyFor(event.key.keysym.sym), ShiftStateFor(event.key.keysym.mod));
      break;
    case SDL_MOUSEMOTION:
      if (SdlWindow* window = backend.WindowWithId(event.motion.windowID)) {
        int x = 0, y = 0;
        if (window->OnDesktop(event.motion.x, event.motion.y, x, y))
          OnPointer(x, y, ButtonStateFor(event.motion.state), ShiftStateFor(SDL_GetModState()));
      }
      break;
    case SDL_WINDOWEVENT: {
      SdlWindow* window = backend.WindowWithId(event.window.windowID);
      switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
          if (window) OnExposed(*window);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          if (window && window->Foreign())
            OnHostResized(*window, event.window.data1, event.window.data2);
          else if (window)
            OnExposed(*window);
          break;
        case SDL_WINDOWEVENT_CLOSE:
          if (window && !window->Foreign()) Fail("the window was closed", 1);
          break;
      }
      break;
    }
    case SDL_DISPLAYEVENT:
      OnDisplayChanged();
      break;
    case SDL_SYSWMEVENT: {
      const XEvent& x = event.syswm.msg->msg.x11.event;
      if (x.type == DestroyNotify)
        for (SdlWindow* window : backend.windows.live)
          if (window->Foreign() && window->XWindow() == x.xdestroywindow.window) EndProcess(0);
      break;
    }
    case SDL_QUIT:
      if (!backend.hosted) Fail("the display asked the saver to quit", 1);
      break;
  }
}

bool SdlPlatform::PointerPosition(int& x, int& y) {
  const auto& live = backend_->windows.live;
  return !live.empty() && live.front()->PointerPosition(x, y);
}

// A server without DPMS, or with it disabled, never powers the monitors down: no need
// to ask it again.
bool SdlPlatform::PollDisplayVisible() {
  const auto& live = backend_->windows.live;
  if (live.empty() || live.front()->XDisplay() == nullptr) return true;
  const std::optional<bool> lit = X11MonitorsLit(live.front()->XDisplay());
  if (lit) OnDisplayVisible(*lit);
  return lit.has_value();
}

PresentCounters SdlPlatform::PresentTotals() const {
  PresentCounters total = backend_->windows.retired;
  for (const SdlWindow* window : backend_->windows.live) total += window->Counters();
  return total;
}

void SdlPlatform::ApplyCursor(bool shown) {
  if (backend_->displayOpen) SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

bool SdlPlatform::FindWindowByTitle(const std::string& title) {
  return X11TopLevelWindowTitled(title);
}

}  // namespace vortex
