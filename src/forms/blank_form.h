// BlankForm: the full-screen saver window. Its load covers the screen, hides the
// cursor, shows it and runs the rain; any key or a mouse move of more than 2 pixels
// between two mouse-move events ends the run.
#pragma once

#include <memory>
#include <optional>

#include "platform/process.h"
#include "core/variant.h"
#include "platform/platform.h"
#include "rain/rain_engine.h"

namespace vortex {

class BlankForm : public InputHandler {
 public:
  explicit BlankForm(Process& process);

  // Covers the screen, topmost, cursor hidden, shown, then GoScr (which does not
  // return; `steps` bounds it for the offline renderer and tests). The other monitors
  // start their rains with it, and `covered` (the loader's window) gives up its
  // pixels as this window comes over it.
  void Form_Load(std::optional<long> steps = std::nullopt, Window* covered = nullptr);
  void Form_KeyDown(int keyCode, int shift) override;
  void Form_MouseMove(int button, int shift, float x, float y) override;
  // Losing the foreground to another program ends the run as input does.
  void Form_Deactivate() override;
  void GoScr(std::optional<long> steps = std::nullopt) { rain_.GoScr(steps); }

  Window& View() { return *window_; }
  RainEngine& Rain() { return rain_; }

 private:
  Process& process_;
  std::unique_ptr<Window> window_;
  Variant LastX, LastY;  // the previous mouse-move position; empty until the first
  RainEngine rain_;
};

}  // namespace vortex
