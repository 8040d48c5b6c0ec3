// The rain: six streams falling one cell a step with bright heads and green trails,
// the glyph flicker and the faders. Every change on screen is one DrawGlyph call on
// the saver window's canvas, through a GlyphPainter that copies in at each present
// only what that present shows; input runs only at the two event yields of each step.
#pragma once

#include <optional>

#include "platform/process.h"
#include "core/random_numbers.h"
#include "canvas/canvas.h"
#include "glyphs/glyph_painter.h"
#include "rain/rain_state.h"

namespace vortex {

class RainEngine {
 public:
  RainEngine(Process& process, Canvas& canvas)
      : process_(process), canvas_(canvas), painter_(canvas) {}

  // Random numbers of the engine's own instead of the platform's, seeded at Start
  // from the clock plus `seedOffset`: another monitor's rain falls differently.
  void UseOwnRandomNumbers(RandomNumbers& random, double seedOffset) {
    ownRandom_ = &random;
    seedOffset_ = seedOffset;
  }

  // Start-up, then steps without end (or `steps` of them, for the offline renderer).
  // The first VortexError, at start-up or in a step, rewrites the default settings,
  // reads them and places the streams again; a second one passes to the caller.
  void GoScr(std::optional<long> steps = std::nullopt);

  // GoScr's start-up: seeds the random numbers, reads the settings (with the recovery)
  // and places the streams.
  void Start();
  // The start-up with settings given rather than read: the file is never touched, and
  // a failure in a step is not recovered but passed on.
  void Start(const SettingsFields& settings);
  // One step inside GoScr's recovery trap.
  void GuardedStep();

  // One step of the loop.
  void Step();
  // Places the six stream heads at their starting rows in random columns.
  void PlaceStreams();
  // Runs the faders that the Faders setting selects.
  void RunFaders();

  RainState& State() { return state_; }
  const GlyphPainter& Painter() const { return painter_; }
  // Every DrawGlyph call carried out at once on the canvas, as a painter without
  // cells does: the reference the painter is compared with.
  void PaintAtOnce() { atOnce_ = true; }

  // How long the flicker looks for a cell holding glyph 2 before it skips the step.
  static constexpr int kFlickerTries = 5000;

 private:
  double Rnd();
  void Seed();
  int RandomBetween(int low, int high);
  int RandomColumnX();
  void Paint(int glyph, int x, int y, int shade);
  void Record(int x, int y, int glyph);
  int Recorded(int x, int y) const;
  void UpdateFlickerRows();
  void Flicker();
  void FaderTurn(Fader& fader);

  Process& process_;
  Canvas& canvas_;
  GlyphPainter painter_;
  bool atOnce_ = false;
  RainState state_;
  bool trapUsed_ = false;  // the recovery runs once; a second failure passes on
  RandomNumbers* ownRandom_ = nullptr;
  double seedOffset_ = 0;
};

}  // namespace vortex
