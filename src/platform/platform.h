// The one interface between the forms and engine and the window system.
//
// It stands in for what the Windows form toolkit and user32 give the program: the
// screen size, top-level windows with a canvas each, the cursor display counter,
// a window search by title, the "another copy is running" flag, seeded random
// numbers, the seconds-since-midnight clock, the event yield and ending the process.
// It compiles without any toolkit header. Backends: headless (tests, vortex-render),
// SDL2 + FLTK (Linux on X11), Wayland (libwayland-client, FLTK for the dialog), Win32
// (Windows), web (a page's canvas, built with emscripten).
//
// Units: window positions and sizes are twips (15 a pixel); drawing and pointer
// positions are pixels of the window's canvas.
#pragma once

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "canvas/canvas.h"

namespace vortex {

constexpr double kTwipsPerPixel = 15.0;

// The pixel a position or size in twips comes to, halves rounding up like the canvas.
inline int TwipsToPixels(double twips) {
  return static_cast<int>(std::floor(twips / kTwipsPerPixel + 0.5));
}

class SetupForm;

// What a window tells its form. Called only during an event yield (or when a paced
// backend puts a frame on screen); the default does nothing.
class InputHandler {
 public:
  virtual ~InputHandler() = default;
  // keyCode is the Windows virtual-key code; shift holds 1 Shift, 2 Ctrl, 4 Alt.
  virtual void Form_KeyDown(int /*keyCode*/, int /*shift*/) {}
  // x, y: where the pointer is, in pixels from the window's top-left corner. The
  // pixels are the monitor's own, even where the canvas is scaled to fit it.
  virtual void Form_MouseMove(int /*button*/, int /*shift*/, float /*x*/, float /*y*/) {}
  // Another program took the foreground (a notification that steals the focus, say).
  virtual void Form_Deactivate() {}
};

// Run windows have no border and no caption.
struct WindowStyle {
  std::string title;
  Color background = Rgb(0, 0, 0);
};

class Window {
 public:
  virtual ~Window() = default;
  // Position and size in twips; the canvas follows the size in pixels.
  virtual void Move(double left, double top, double width, double height) = 0;
  // Above every other window, without moving or sizing it. A failure is ignored.
  virtual void SetTopmost() = 0;
  virtual void Show() = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual std::string Title() const = 0;
  virtual Canvas& Surface() = 0;
  // Another window is about to cover this one for the rest of the run: its canvas
  // and what putting it on screen keeps are freed. It stays on screen as it was until
  // covered, and loaded (its form still owns it).
  virtual void Release() = 0;
};

// What a monitor other than the primary shows once the rain starts. The platform
// steps it whenever the virtual clock of its window falls behind real time, so every
// monitor keeps the designed pace however many there are.
class MonitorContent {
 public:
  virtual ~MonitorContent() = default;
  virtual void Step() = 0;
};
// Makes the content of one other monitor, drawing on `window` (which covers it).
using MonitorContentFactory =
    std::function<std::unique_ptr<MonitorContent>(Window& window, int monitor)>;

class Platform {
 public:
  virtual ~Platform() = default;

  // The screen the forms see, in pixels; twips derive from it.
  virtual int ScreenWidthPixels() const = 0;
  virtual int ScreenHeightPixels() const = 0;
  double ScreenWidthTwips() const { return ScreenWidthPixels() * kTwipsPerPixel; }
  double ScreenHeightTwips() const { return ScreenHeightPixels() * kTwipsPerPixel; }

  // A new, hidden top-level window whose input goes to `handler` (may be null).
  virtual std::unique_ptr<Window> CreateWindow(const WindowStyle& style,
                                               InputHandler* handler) = 0;

  // Several monitors: the forms' windows lie on the primary one. These cover every
  // other monitor with a black, topmost window of its own, hidden cursor included,
  // kept in step with monitors coming and going during the run; once FillOtherMonitors
  // is called, each of those windows shows what `factory` makes for it. A platform
  // with one screen has nothing to cover.
  virtual void CoverOtherMonitors() {}
  virtual void FillOtherMonitors(MonitorContentFactory /*factory*/) {}

  // Hosted mode: a window of another program (a screen-saver daemon) to draw into,
  // with a canvas of width x height pixels fitted into it, centred, black around it.
  // Nothing is ever done to the window but drawing: every window operation is a
  // no-op. `nativeId` 0 means the desktop's (virtual) root window. Null when this
  // platform cannot adopt windows; a window that does not exist ends the process
  // with a one-line message and status 1.
  virtual std::unique_ptr<Window> AdoptWindow(unsigned long /*nativeId*/, int /*width*/,
                                              int /*height*/) {
    return nullptr;
  }

  // ShowCursor semantics: moves the display count by one and returns the new count;
  // the cursor is shown while the count is 0 or more.
  virtual int ShowCursor(bool show) = 0;

  // Whether a top-level window of any class has exactly this title.
  virtual bool FindWindowByTitle(const std::string& title) = 0;
  // Whether another copy of the program is already running.
  virtual bool PrevInstance() = 0;

  // Uniform random numbers in [0, 1); Randomize seeds them.
  virtual double Rnd() = 0;
  virtual void Randomize(double seed) = 0;
  // Seconds since midnight.
  virtual float Timer() = 0;

  // Lets pending window events run: input goes to the handlers, windows repaint.
  virtual void DoEvents() = 0;
  // The caller is about to poll Timer() until it reads `value` or more, calling
  // DoEvents meanwhile (`value` may lie past midnight, 86400). Only a hint: the
  // platform may sleep in those yields until then or until input; the caller's own
  // reading of the Timer still decides when the wait ends.
  virtual void AwaitTimer(double /*value*/) {}

  // Ends the process at once with `status`; no handler runs afterwards. A backend
  // that came back from ending would be broken, so that aborts.
  [[noreturn]] void EndProcess(int status) {
    EndProcessNow(status);
    std::abort();
  }

  // Where the settings file lives.
  virtual std::filesystem::path SettingsFile() const = 0;
  // The run's ResolutionFactor, which the run-mode start-up reads from the settings
  // file before the run's first window: a desktop then shows the display mode it names
  // (DisplayModeFor) scaled to each monitor, or each monitor as it is when it names
  // none or is empty. A platform of one fixed screen ignores it.
  virtual void ChooseRunScreen(std::optional<double> /*resolutionFactor*/) {}

  // Shows the settings dialog modeless; the process lives as long as it is open.
  virtual void ShowSetupForm(SetupForm& form) = 0;

 protected:
  // Exits (or, headless, unwinds); must not return.
  virtual void EndProcessNow(int status) = 0;
};

}  // namespace vortex
