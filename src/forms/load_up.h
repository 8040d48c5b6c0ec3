// LoadUp: the loader window that opens a run. It covers the screen in black, hides
// the cursor, shows the title banner and plays five loading frames fifteen times at
// 0.06 s each, then shows the saver window. It has no input handlers of its own.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "platform/process.h"
#include "canvas/assets/loader_art.h"
#include "canvas/bitmap.h"
#include "platform/platform.h"

namespace vortex {

// A control placed in twips on its form.
struct PictureBox {
  const Bitmap* picture = nullptr;
  double left = 0, top = 0;
  double width = 0, height = 0;  // twips
  bool visible = false;
};

class LoadUp {
 public:
  static constexpr double kFrameDelay = 0.06;
  static constexpr int kCycles = 15;

  LoadUp(Process& process, const LoaderArt& art);

  // Lays out, shows and animates the loader, then loads BlankForm, whose rain never
  // returns (`rainSteps` bounds it for tests).
  void Form_Load(std::optional<long> rainSteps = std::nullopt);

  Window& View() { return *window_; }
  // Picture1 is the banner, Picture2 to Picture6 the loading frames.
  std::array<PictureBox, 6>& Pictures() { return pictures_; }
  PictureBox& Label1() { return label1_; }

 private:
  void ShowOnly(int frame);
  void Wait(double seconds);
  void Repaint();

  Process& process_;
  std::unique_ptr<Window> window_;
  std::array<PictureBox, 6> pictures_;
  PictureBox label1_;
};

}  // namespace vortex
