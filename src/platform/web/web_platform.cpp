#include "platform/web/web_platform.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>

#include "core/variant.h"
#include "platform/scaled_copy.h"

namespace vortex {
namespace {

// What the page gives: see web/vortex-page.js. Every call names Module.vortexPage,
// the page's object for this instance.
EM_JS(int, web_canvas_width, (), { return Module.vortexPage.width(); });
EM_JS(int, web_canvas_height, (), { return Module.vortexPage.height(); });
EM_JS(double, web_now, (), { return performance.now() / 1000; });
EM_JS(double, web_seconds_since_midnight, (), {
  const now = new Date();
  const midnight = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  return (now - midnight) / 1000;
});
EM_JS(void, web_show_cursor, (int shown), { Module.vortexPage.showCursor(shown != 0); });
// Takes the oldest event into fields[0..4]: its kind (0 none, 1 key, 2 pointer,
// 3 resize), then the key code and shift, or x, y, button and shift.
EM_JS(int, web_take_event, (int* fields), {
  const event = Module.vortexPage.events.shift();
  if (!event) return 0;
  HEAP32.set([ event.kind, event.a | 0, event.b | 0, event.c | 0, event.d | 0 ], fields >> 2);
  return event.kind;
});
EM_JS(int, web_pointer, (int* xy), {
  const pointer = Module.vortexPage.pointer();
  if (!pointer) return 0;
  HEAP32.set([ pointer.x, pointer.y ], xy >> 2);
  return 1;
});
// Copies rectangle (rx, ry, rw, rh) of an RGBA buffer of width x height pixels to
// the canvas with the buffer's corner at (left, top).
EM_JS(void, web_put,
      (const std::uint32_t* pixels, int width, int height, int left, int top, int rx, int ry,
       int rw, int rh),
      {
        const bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
        Module.vortexPage.context().putImageData(new ImageData(bytes, width, height), left, top, rx,
                                                 ry, rw, rh);
      });
EM_JS(void, web_resize_canvas, (int width, int height),
      { Module.vortexPage.resizeCanvas(width, height); });
// Waits for an event, at most `milliseconds` (below 0: without limit). A stopped
// instance never wakes.
EM_ASYNC_JS(void, web_wait_events, (int milliseconds),
            { await Module.vortexPage.waitForEvents(milliseconds); });
// Sleeps until the first animation frame at or after `seconds` (performance.now()
// in seconds) less half a frame, so that a frame due between two of the browser's
// goes with the nearer one.
EM_ASYNC_JS(void, web_sleep_until, (double seconds),
            { await Module.vortexPage.sleepUntil(seconds); });
EM_ASYNC_JS(void, web_end, (int status), { await Module.vortexPage.end(status); });

// 0x00RRGGBB as the bytes R, G, B, 255 of ImageData (little-endian memory).
constexpr std::uint32_t ToRgba(Color c) {
  return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

PixelRect Clip(const PixelRect& a, int width, int height) {
  return {std::max(a.left, 0), std::max(a.top, 0), std::min(a.right, width),
          std::min(a.bottom, height)};
}

// A window of the run: a rectangle of the page's canvas, its pixels kept in RGBA.
class WebWindow final : public NativeWindow {
 public:
  void SetBounds(const DesktopRect& bounds) override { bounds_ = bounds; }
  void Show(bool) override { shown_ = true; }
  void SetTopmost() override {}
  void SetTitle(const std::string&) override {}

  void Present(const Canvas& canvas, const WindowPlacement& place,
               const std::vector<PixelRect>& rects, bool whole, Color background) override {
    if (!shown_) return;
    if (whole) {
      scaler_.Place(place, place.width, place.height);
      pixels_.assign(static_cast<std::size_t>(place.width) * place.height, ToRgba(background));
      changed_ = {scaler_.PictureRect()};
      CopyChanged(canvas);
      Put({0, 0, place.width, place.height});
      return;
    }
    changed_.clear();
    for (const PixelRect& rect : rects)
      if (const PixelRect shown = scaler_.WindowRectOf(rect); !shown.Empty())
        changed_.push_back(shown);
    MergeRects(changed_, MergeAllowance(scaler_.Placement()));
    CopyChanged(canvas);
    for (const PixelRect& rect : changed_) Put(rect);
  }

  void ReleasePixels() override {
    pixels_.clear();
    pixels_.shrink_to_fit();
  }

 private:
  void CopyChanged(const Canvas& canvas) {
    const int width = scaler_.WindowWidth();
    for (const PixelRect& wanted : changed_) {
      const PixelRect rect = Clip(wanted, width, scaler_.WindowHeight());
      if (rect.Empty()) continue;
      Color* corner = pixels_.data() + static_cast<std::size_t>(rect.top) * width + rect.left;
      scaler_.Copy(canvas, rect, corner, static_cast<std::size_t>(width));
      for (int y = 0; y < rect.Height(); ++y) {
        Color* row = corner + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < rect.Width(); ++x) row[x] = ToRgba(row[x]);
      }
    }
  }

  void Put(const PixelRect& wanted) {
    const PixelRect rect = Clip(wanted, scaler_.WindowWidth(), scaler_.WindowHeight());
    if (rect.Empty() || pixels_.empty()) return;
    web_put(pixels_.data(), scaler_.WindowWidth(), scaler_.WindowHeight(), bounds_.x, bounds_.y,
            rect.left, rect.top, rect.Width(), rect.Height());
  }

  DesktopRect bounds_;
  bool shown_ = false;
  PictureScaler scaler_;
  std::vector<Color> pixels_;
  std::vector<PixelRect> changed_;
};

constexpr int kNoEvent = 0, kKeyEvent = 1, kPointerEvent = 2, kResizeEvent = 3;

}  // namespace

int WebPlatform::ShowCursor(bool show) {
  cursorCount_ += show ? 1 : -1;
  web_show_cursor(cursorCount_ >= 0);
  return cursorCount_;
}

bool WebPlatform::FindWindowByTitle(const std::string&) { return false; }

bool WebPlatform::PrevInstance() { return false; }

float WebPlatform::Timer() { return static_cast<float>(web_seconds_since_midnight()); }

std::filesystem::path WebPlatform::SettingsFile() const { return "/vortex/VortexS.txt"; }

void WebPlatform::ShowSetupForm(SetupForm&) {
  throw VortexError("the page edits the settings in its own panel");
}

void WebPlatform::ShowPicture(const Canvas& canvas) {
  web_resize_canvas(canvas.Width(), canvas.Height());
  std::vector<Color> pixels(canvas.Pixels().size());
  std::transform(canvas.Pixels().begin(), canvas.Pixels().end(), pixels.begin(), ToRgba);
  web_put(pixels.data(), canvas.Width(), canvas.Height(), 0, 0, 0, 0, canvas.Width(),
          canvas.Height());
}

void WebPlatform::OpenToolkit() {}

std::vector<DesktopRect> WebPlatform::ReadMonitors() {
  return {{0, 0, std::max(1, web_canvas_width()), std::max(1, web_canvas_height())}};
}

std::unique_ptr<NativeWindow> WebPlatform::CreateNativeWindow(const std::string&) {
  return std::make_unique<WebWindow>();
}

std::unique_ptr<NativeWindow> WebPlatform::AdoptNativeWindow(unsigned long, int& width,
                                                             int& height) {
  auto window = std::make_unique<WebWindow>();
  window->Show(false);
  width = std::max(1, web_canvas_width());
  height = std::max(1, web_canvas_height());
  adopted_ = window.get();
  return window;
}

int WebPlatform::PollEvents() {
  int ran = 0;
  int fields[5];
  for (int kind; (kind = web_take_event(fields)) != kNoEvent; ++ran) {
    if (kind == kKeyEvent) {
      OnKey(fields[1], fields[2]);
    } else if (kind == kPointerEvent) {
      OnPointer(fields[1], fields[2], fields[3], fields[4]);
    } else if (kind == kResizeEvent) {
      // Resizing a canvas clears it: everything is drawn again.
      if (adopted_ != nullptr) {
        OnHostResized(*adopted_, std::max(1, web_canvas_width()), std::max(1, web_canvas_height()));
        OnExposed(*adopted_);
      } else {
        OnDisplayChanged();
      }
    }
  }
  return ran;
}

void WebPlatform::WaitForEvents(int milliseconds) {
  web_wait_events(milliseconds);
  PollEvents();
}

double WebPlatform::Now() { return web_now(); }

void WebPlatform::SleepUntil(double seconds) { web_sleep_until(seconds); }

bool WebPlatform::PointerPosition(int& x, int& y) {
  int xy[2];
  if (!web_pointer(xy)) return false;
  x = xy[0];
  y = xy[1];
  return true;
}

void WebPlatform::EndProcessNow(int status) {
  if (cursorCount_ < 0) web_show_cursor(1);
  web_end(status);
}

}  // namespace vortex
