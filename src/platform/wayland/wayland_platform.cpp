/*
 * Implements the Wayland backend of the platform. OnGlobal binds the registry's globals, and
 * listeners keep WaylandOutput descriptions, seat devices and input up to date. Listeners run only
 * inside ReadEvents' dispatch, and they only record: queued input, closed surfaces, the first
 * failure, and the outputsChanged flag. PollEvents then acts on these records outside the
 * dispatch, in a fixed order. OpenToolkit must connect first; before that, PollEvents and
 * WaitForEvents do nothing. ReadMonitors places each described, live output on the desktop, and
 * both OutputAt and pointer tracking rely on those rectangles.
 */
#include "platform/wayland/wayland_platform.h"

#include <linux/input-event-codes.h>
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "fractional-scale-v1-client-protocol.h"
#include "platform/wayland/evdev_keys.h"
#include "platform/wayland/pointer_track.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_display.h"
#include "platform/wayland/wayland_surface.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace vortex {

// Outputs that are gone or not yet described are skipped. Rectangles are half-open: with outputs
// at x 0 and x 1920, each 1920 wide, the point (1920, 5) falls on the second. The result is null
// only when no live, described output exists.
WaylandOutput* WaylandDisplay::OutputAt(int x, int y) const {
  WaylandOutput* first = nullptr;
  for (const auto& output : outputs) {
    if (output->gone || !output->described) continue;
    const DesktopRect& r = output->desktop;
    if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return output.get();
    if (first == nullptr) first = output.get();
  }
  return first;
}

// What the compositor said, kept until the platform runs it outside the dispatch.
struct InputEvent {
  bool key = false;
  int code = 0;  // virtual-key code
  double x = 0, y = 0;  // the pointer on the desktop, real pixels with their fractions
  // button holds bits 1 left, 2 right and 4 middle, as they stood at the motion. shift holds 1
  // Shift, 2 Ctrl and 4 Alt.
  int button = 0, shift = 0;
};

// Holds everything the listeners write; all listeners receive it as their data. It is also the
// SurfaceEvents that the display points at, set in the WaylandPlatform constructor.
struct WaylandBackend final : SurfaceEvents {
  void SurfaceClosed(WaylandSurface& surface) override { closed.push_back(&surface); }
  void SurfaceFailed(const std::string& reason) override {
    // Only the first reason is kept; later failures are dropped.
    if (failure.empty()) failure = reason;
  }

  // Searches the live surfaces in order and returns null for a surface that is not ours.
  WaylandSurface* SurfaceOf(const wl_surface* surface) const {
    for (WaylandSurface* candidate : display.surfaces)
      if (candidate->Shows(surface)) return candidate;
    return nullptr;
  }
  // The pointer at surface-local (x, y) of the surface it is over, if one of ours.
  void PointerAt(wl_fixed_t x, wl_fixed_t y) {
    const WaylandSurface* surface = SurfaceOf(display.pointerSurface);
    // Motion over a surface that is not ours queues nothing.
    if (surface == nullptr) return;
    InputEvent event;
    pointerTrack.Move(surface->PointerSampleAt(wl_fixed_to_double(x), wl_fixed_to_double(y)),
                      event.x, event.y);
    // A button press by itself queues no event. The button state travels with the next motion or
    // enter.
    event.button = buttons;
    event.shift = shift;
    input.push_back(event);
  }
  void HideCursorHere() {
    // wl_pointer_set_cursor with a null surface removes the image. It needs the serial of the
    // latest enter, so it can only act while the pointer is over one of our surfaces.
    if (display.pointer != nullptr && display.cursorHidden && SurfaceOf(display.pointerSurface))
      wl_pointer_set_cursor(display.pointer, display.pointerEnterSerial, nullptr, 0, 0);
  }

  WaylandDisplay display;
  // Set by VORTEX_WAYLAND_SHELL=xdg. It makes OnGlobal leave the layer shell unbound.
  bool forceXdg = false;
  wl_keyboard* keyboard = nullptr;
  bool keyboardFocus = false;  // one of our surfaces has the keyboard
  int shift = 0;
  int buttons = 0;
  // Filled during dispatch and emptied by PollEvents, which delivers the events in arrival order.
  std::vector<InputEvent> input;
  // Surfaces the compositor closed, waiting for EndIfClosed to tell an unplugged output from a
  // request to quit.
  std::vector<WaylandSurface*> closed;
  std::string failure;  // a surface that cannot be drawn ends the run with it
  PointerTrack pointerTrack;
};

namespace {

// Version 3 has a release request; earlier objects are only forgotten.
template <typename T>
void Release(T* device, void (*release)(T*), void (*destroy)(T*)) {
  // Either way the proxy is gone afterwards, so callers null their pointer.
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(device)) >= 3)
    release(device);
  else
    destroy(device);
}

void OnOutputDone(void* data, wl_output*);

// The events arrive piecemeal, and only done marks a description as complete.
const wl_output_listener kOutputListener = {
    .geometry =
        [](void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t,
           std::int32_t, const char*, const char*, std::int32_t transform) {
          auto* output = static_cast<WaylandOutput*>(data);
          // An odd transform (90 or 270 degrees) makes Width and Height swap the mode's sides.
          output->transform = transform;
          // The position in the compositor's layout, unless xdg-output tells it.
          if (output->xdgOutput == nullptr) {
            output->layoutX = x;
            output->layoutY = y;
          }
        },
    .mode =
        [](void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
           std::int32_t) {
          // Only the current mode is kept; other modes the output lists are ignored.
          if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
          auto* output = static_cast<WaylandOutput*>(data);
          output->modeWidth = width;
          output->modeHeight = height;
        },
    .done = OnOutputDone,
    .scale =
        [](void* data, wl_output*, std::int32_t factor) {
          // A factor below 1 is kept as 1.
          static_cast<WaylandOutput*>(data)->scale = std::max(1, factor);
        },
    .name = [](void*, wl_output*, const char*) {},
    .description = [](void*, wl_output*, const char*) {},
};

// The first done lets the output count in ReadMonitors and OutputAt. Every done flags a change for
// PollEvents to report.
void OnOutputDone(void* data, wl_output*) {
  auto* output = static_cast<WaylandOutput*>(data);
  output->described = true;
  output->owner->outputsChanged = true;
}

// xdg-output: where the output is in the compositor's layout and its size there, in
// logical units; what wl_output cannot tell at a fractional scale.
const zxdg_output_v1_listener kXdgOutputListener = {
    .logical_position =
        [](void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
          // Once xdgOutput exists, the geometry event no longer writes the position, so
          // xdg-output's position wins whichever arrives first.
          auto* output = static_cast<WaylandOutput*>(data);
          output->layoutX = x;
          output->layoutY = y;
        },
    .logical_size =
        [](void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
          auto* output = static_cast<WaylandOutput*>(data);
          output->logicalWidth = width;
          output->logicalHeight = height;
        },
    // Version 3 ends a change with wl_output.done alone; earlier ones send both.
    .done =
        [](void* data, zxdg_output_v1*) {
          static_cast<WaylandOutput*>(data)->owner->outputsChanged = true;
        },
    .name = [](void*, zxdg_output_v1*, const char*) {},
    .description = [](void*, zxdg_output_v1*, const char*) {},
};

// Called both when an output comes after the manager and, at 1046, for outputs announced before
// it. The guard asks once per output.
void DescribeInLayout(WaylandDisplay& d, WaylandOutput& output) {
  if (d.xdgOutputManager == nullptr || output.xdgOutput != nullptr) return;
  output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(d.xdgOutputManager, output.output);
  zxdg_output_v1_add_listener(output.xdgOutput, &kXdgOutputListener, &output);
}

const wl_pointer_listener kPointerListener = {
    .enter =
        [](void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t surfaceX,
           wl_fixed_t surfaceY) {
          auto* backend = static_cast<WaylandBackend*>(data);
          // Kept because set_cursor needs the serial of the latest enter.
          backend->display.pointerEnterSerial = serial;
          backend->display.pointerSurface = surface;
          backend->HideCursorHere();
          // Crossing onto another output's surface brings an enter, not a motion.
          backend->PointerAt(surfaceX, surfaceY);
        },
    .leave =
        [](void* data, wl_pointer*, std::uint32_t, wl_surface*) {
          // Until the next enter, HideCursorHere does nothing and motion finds no surface.
          static_cast<WaylandBackend*>(data)->display.pointerSurface = nullptr;
        },
    .motion =
        [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t surfaceX, wl_fixed_t surfaceY) {
          static_cast<WaylandBackend*>(data)->PointerAt(surfaceX, surfaceY);
        },
    .button =
        [](void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button,
           std::uint32_t state) {
          auto* backend = static_cast<WaylandBackend*>(data);
          // Other buttons give 0 and change nothing. Pressing left and then right gives 3;
          // releasing left then leaves 2.
          const int bit = button == BTN_LEFT     ? 1
                          : button == BTN_RIGHT  ? 2
                          : button == BTN_MIDDLE ? 4
                                                 : 0;
          if (state == WL_POINTER_BUTTON_STATE_PRESSED)
            backend->buttons |= bit;
          else
            backend->buttons &= ~bit;
        },
    .axis = [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, std::uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
    .axis_value120 = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
};

const wl_keyboard_listener kKeyboardListener = {
    // The keymap is not needed: keys are told apart by their codes.
    .keymap = [](void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { close(fd); },
    // Keys already down when the focus came arrive in `keys` and never as key events.
    .enter = [](void* data, wl_keyboard*, std::uint32_t, wl_surface*,
                wl_array*) { static_cast<WaylandBackend*>(data)->keyboardFocus = true; },
    .leave = [](void* data, wl_keyboard*, std::uint32_t,
                wl_surface*) { static_cast<WaylandBackend*>(data)->keyboardFocus = false; },
    .key =
        [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
           std::uint32_t state) {
          auto* backend = static_cast<WaylandBackend*>(data);
          // Only presses count, and only while one of our surfaces has the focus. repeat_info is
          // ignored, so a held key gives one event.
          if (!backend->keyboardFocus || state != WL_KEYBOARD_KEY_STATE_PRESSED) return;
          InputEvent event;
          event.key = true;
          event.code = VirtualKeyForEvdev(key);
          // The modifiers are those of the latest modifiers event.
          event.shift = backend->shift;
          backend->input.push_back(event);
        },
    .modifiers =
        [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t,
           std::uint32_t, std::uint32_t) {
          // Only depressed modifiers count: latched and locked ones, such as Caps Lock, do not.
          static_cast<WaylandBackend*>(data)->shift = ShiftStateForXkbMods(depressed);
        },
    .repeat_info = [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},
};

// Devices come and go (a virtual keyboard or pointer lives as long as its client).
const wl_seat_listener kSeatListener = {
    .capabilities =
        [](void* data, wl_seat* seat, std::uint32_t capabilities) {
          // Capabilities can be sent again at any time. A device is got when it newly appears and
          // released when it disappears, so each kind exists at most once.
          auto* backend = static_cast<WaylandBackend*>(data);
          wl_pointer*& pointer = backend->display.pointer;
          const bool hasPointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
          if (hasPointer && pointer == nullptr) {
            pointer = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(pointer, &kPointerListener, backend);
          } else if (!hasPointer && pointer != nullptr) {
            Release(pointer, wl_pointer_release, wl_pointer_destroy);
            pointer = nullptr;
            // Forgets the surface, so HideCursorHere does not act on a pointer that no longer
            // exists.
            backend->display.pointerSurface = nullptr;
          }
          const bool hasKeyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
          if (hasKeyboard && backend->keyboard == nullptr) {
            backend->keyboard = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(backend->keyboard, &kKeyboardListener, backend);
          } else if (!hasKeyboard && backend->keyboard != nullptr) {
            Release(backend->keyboard, wl_keyboard_release, wl_keyboard_destroy);
            backend->keyboard = nullptr;
            // A later keyboard's keys are dropped until its own enter.
            backend->keyboardFocus = false;
          }
        },
    .name = [](void*, wl_seat*, const char*) {},
};

const xdg_wm_base_listener kWmBaseListener = {
    .ping = [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version) {
  auto* backend = static_cast<WaylandBackend*>(data);
  WaylandDisplay& d = backend->display;
  const std::string_view kind = interface;
  // An older compositor leaves d.compositor null, and OpenToolkit then fails.
  if (kind == wl_compositor_interface.name) {
    // Version 4 has damage_buffer.
    if (version >= 4)
      d.compositor = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
  } else if (kind == wl_shm_interface.name) {
    d.shm = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
  } else if (kind == wl_seat_interface.name && d.seat == nullptr) {
    d.seat = Bind<wl_seat>(registry, name, &wl_seat_interface, version, 5);
    wl_seat_add_listener(d.seat, &kSeatListener, backend);
  } else if (kind == wl_output_interface.name) {
    auto output = std::make_unique<WaylandOutput>();
    output->owner = &d;
    output->name = name;
    output->output = Bind<wl_output>(registry, name, &wl_output_interface, version, 3);
    wl_output_add_listener(output->output, &kOutputListener, output.get());
    // When the manager is already bound, the output's layout description is requested right away.
    DescribeInLayout(d, *output);
    d.outputs.push_back(std::move(output));
  } else if (kind == zwlr_layer_shell_v1_interface.name && !backend->forceXdg) {
    d.layerShell =
        Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version, 1);
  } else if (kind == xdg_wm_base_interface.name) {
    d.wmBase = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 1);
    xdg_wm_base_add_listener(d.wmBase, &kWmBaseListener, backend);
  } else if (kind == wp_viewporter_interface.name) {
    d.viewporter = Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
  } else if (kind == wp_fractional_scale_manager_v1_interface.name) {
    d.fractionalScale = Bind<wp_fractional_scale_manager_v1>(
        registry, name, &wp_fractional_scale_manager_v1_interface, version, 1);
  } else if (kind == zxdg_output_manager_v1_interface.name) {
    d.xdgOutputManager =
        Bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface, version, 3);
    for (const auto& output : d.outputs) DescribeInLayout(d, *output);
  }
}

// An output unplugged: its object stays (surfaces may point at it) but counts no more.
void OnGlobalRemove(void* data, wl_registry*, std::uint32_t name) {
  // A removed global that is not an output matches nothing here and is ignored.
  auto* backend = static_cast<WaylandBackend*>(data);
  for (const auto& output : backend->display.outputs)
    if (output->name == name && !output->gone) {
      output->gone = true;
      backend->display.outputsChanged = true;
    }
}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

}  // namespace

WaylandPlatform::WaylandPlatform(std::filesystem::path settingsFile)
    : PosixPlatform(std::move(settingsFile)), backend_(std::make_unique<WaylandBackend>()) {
  // Lets surfaces report closings and failures to the backend, which records them until
  // PollEvents.
  backend_->display.events = backend_.get();
}

WaylandPlatform::~WaylandPlatform() {
  // Sends any requests still queued, such as a final cursor change.
  if (backend_->display.display != nullptr) wl_display_flush(backend_->display.display);
}

void WaylandPlatform::OpenToolkit() {
  WaylandBackend& backend = *backend_;
  WaylandDisplay& d = backend.display;
  const char* shell = std::getenv("VORTEX_WAYLAND_SHELL");
  // Only the exact value "xdg" switches shells.
  backend.forceXdg = shell != nullptr && std::strcmp(shell, "xdg") == 0;
  std::string error;
  d.display = ConnectWaylandDisplay(error);
  if (d.display == nullptr) Fail(error, 1);
  d.registry = wl_display_get_registry(d.display);
  wl_registry_add_listener(d.registry, &kRegistryListener, &backend);
  // The first round trip lists the globals, the second brings what they say at once
  // (outputs' modes and scales, the seat's devices).
  wl_display_roundtrip(d.display);
  wl_display_roundtrip(d.display);
  // Checked after both round trips, so every global announced at startup has had its chance to be
  // bound.
  if (d.compositor == nullptr || d.shm == nullptr)
    Fail("the Wayland compositor offers no wl_compositor 4 or wl_shm", 1);
  if (d.layerShell == nullptr && d.wmBase == nullptr)
    Fail("the Wayland compositor offers neither layer shell nor xdg-shell", 1);
  // The descriptions that arrived during startup are read by the first ReadMonitors; clearing the
  // flag keeps them from being reported as a change.
  d.outputsChanged = false;
  CatchSignals();
  // Hiding takes effect once the pointer enters one of our surfaces, through the enter handler.
  ApplyCursor(CursorShown());
}

// Lays the outputs side by side along y 0, in the order announced, each at its drawn size. For
// example, 2560x1440 then 1920x1080 give {0,0,2560,1440} and {2560,0,1920,1080}, whatever the
// compositor's own layout; PointerTrack bridges the difference. Outputs that are left out keep
// their old desktop rectangle.
std::vector<DesktopRect> WaylandPlatform::ReadMonitors() {
  std::vector<DesktopRect> monitors;
  const WaylandDisplay& d = backend_->display;
  int x = 0;
  for (const auto& output : d.outputs) {
    int width = 0, height = 0;
    OutputDrawnSize(output->Geometry(), d.viewporter != nullptr, width, height);
    // An output whose drawn size comes out empty is left out, the same as one that is gone.
    if (output->gone || !output->described || width <= 0 || height <= 0) continue;
    output->desktop = {x, 0, width, height};
    x += width;
    monitors.push_back(output->desktop);
  }
  if (monitors.empty()) Fail("the Wayland compositor shows no output to cover", 1);
  return monitors;
}

std::unique_ptr<NativeWindow> WaylandPlatform::CreateNativeWindow(const std::string& title) {
  auto surface = std::make_unique<WaylandSurface>(backend_->display);
  surface->SetTitle(title);
  return surface;
}

// Uses libwayland's prepare, read, dispatch sequence. prepare_read fails while events are already
// queued, so those are dispatched first. The flush lets the compositor see our requests before we
// wait, and every prepare must end in read_events or cancel_read.
void WaylandPlatform::ReadEvents(int milliseconds) {
  wl_display* display = backend_->display.display;
  while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
  wl_display_flush(display);
  pollfd ready{wl_display_get_fd(display), POLLIN, 0};
  // A timeout (0) or an error such as EINTR (-1) cancels the read, and nothing is read.
  if (poll(&ready, 1, milliseconds) > 0 && (ready.revents & POLLIN) != 0) {
    if (wl_display_read_events(display) != 0)
      Fail(std::string("lost the Wayland display: ") + std::strerror(errno), 1);
  } else {
    wl_display_cancel_read(display);
  }
  // Listeners run here, on the events just read.
  if (wl_display_dispatch_pending(display) < 0)
    Fail(std::string("lost the Wayland display: ") + std::strerror(errno), 1);
}

int WaylandPlatform::PollEvents() {
  CheckSignal();
  WaylandBackend& backend = *backend_;
  if (backend.display.display == nullptr) return 0;
  ReadEvents(0);
  // A failure ends the run before any closed surface or input is handled.
  if (!backend.failure.empty()) Fail(backend.failure, 1);
  EndIfClosed();
  if (backend.display.outputsChanged) {
    backend.display.outputsChanged = false;
    // The flag is cleared before the call, so a change flagged while OnDisplayChanged runs stays
    // set for the next poll.
    OnDisplayChanged();
  }
  std::vector<InputEvent> input;
  // Takes the queue and leaves it empty, so events queued while the handlers run wait for the next
  // call.
  input.swap(backend.input);
  for (const InputEvent& event : input) {
    if (event.key)
      OnKey(event.code, event.shift);
    else
      OnPointer(event.x, event.y, event.button, event.shift);
  }
  // Sends the requests the handlers made.
  wl_display_flush(backend.display.display);
  // Returns the number of input events delivered.
  return static_cast<int>(input.size());
}

// A surface closed on an output that stays means the compositor wants us gone. The
// round trip first hears of outputs removed together with the surface.
void WaylandPlatform::EndIfClosed() {
  WaylandBackend& backend = *backend_;
  if (backend.closed.empty()) return;
  // The round trip lets a global_remove that came with the close be heard, so OutputGone can tell
  // an unplugged output from a request to quit.
  wl_display_roundtrip(backend.display.display);
  for (WaylandSurface* surface : backend.closed)
    if (!surface->OutputGone()) EndProcess(0);
  backend.closed.clear();
}

void WaylandPlatform::WaitForEvents(int milliseconds) {
  if (backend_->display.display == nullptr) return;
  // Waits up to `milliseconds` and dispatches; PollEvents then reads again without waiting and
  // delivers everything.
  ReadEvents(milliseconds);
  PollEvents();
}

// Wayland tells a client where the pointer is only when it moves over its surfaces.
bool WaylandPlatform::PointerPosition(int&, int&) { return false; }

bool WaylandPlatform::FindWindowByTitle(const std::string&) { return false; }

PresentCounters WaylandPlatform::PresentTotals() const {
  // Starts from the counters of surfaces already gone, then adds those of the live ones.
  PresentCounters total = backend_->display.retired;
  for (const WaylandSurface* surface : backend_->display.surfaces) total += surface->Counters();
  return total;
}

// Wayland has no cursor of the whole screen: hiding means no image over our surfaces,
// and a pointer over them again gets the compositor's own when the process ends.
void WaylandPlatform::ApplyCursor(bool shown) {
  WaylandBackend& backend = *backend_;
  // Remembered so that every later enter hides the cursor too.
  backend.display.cursorHidden = !shown;
  backend.HideCursorHere();
  if (backend.display.display != nullptr) wl_display_flush(backend.display.display);
}

}  // namespace vortex
