#include "rain/rain_engine.h"

#include <algorithm>
#include <cmath>

#include "glyphs/draw_glyph.h"
#include "rain/head_passes.h"

namespace vortex {
namespace {

constexpr int kWrapY = 475;          // a stream reaching this row starts again at the top
constexpr int kFaderWrapY = 590;     // a fader below this starts again in a new column
constexpr int kFlickerAfterStep = 25;
constexpr int kHeadShade = 10;
constexpr int kTrailShade = 2;
constexpr int kEraseGlyph = 26;      // a number past the glyph set: the painter leaves a blank
constexpr std::array<int, 6> kStreamStartY = {1, 1, 326, 250, 450, 150};
constexpr std::array<int, 4> kTailShades = {8, 7, 6, 5};

}  // namespace

int CellIndex(int coordinate) {
  return static_cast<int>(std::lround(static_cast<double>(coordinate) / kCell));
}

double RainEngine::Rnd() { return ownRandom_ ? ownRandom_->Next() : process_.platform.Rnd(); }

void RainEngine::Seed() {
  Platform& platform = process_.platform;
  if (ownRandom_)
    ownRandom_->Seed(platform.Timer() + seedOffset_);
  else
    platform.Randomize(platform.Timer());
}

int RainEngine::RandomBetween(int low, int high) {
  return static_cast<int>(Rnd() * (high - low + 1)) + low;
}

int RainEngine::RandomColumnX() {
  // Draws 0-629 until it hits a multiple of 13, which is uniform over columns 0-48.
  int x;
  do {
    x = static_cast<int>(Rnd() * 630);
  } while (x % kCell != 0);
  return x;
}

void RainEngine::Paint(int glyph, int x, int y, int shade) {
  if (atOnce_)
    DrawGlyph(process_, canvas_, Variant(glyph), Variant(x), Variant(y), Variant(shade));
  else
    DrawGlyph(process_, painter_, Variant(glyph), Variant(x), Variant(y), Variant(shade));
}

void RainEngine::Record(int x, int y, int glyph) {
  state_.GlyphGrid[CellIndex(x)][CellIndex(y)] = glyph;
}

int RainEngine::Recorded(int x, int y) const {
  return state_.GlyphGrid[CellIndex(x)][CellIndex(y)];
}

void RainEngine::PlaceStreams() {
  for (size_t i = 0; i < state_.streams.size(); ++i) {
    state_.streams[i].y = kStreamStartY[i];
    state_.streams[i].x = RandomColumnX();
  }
}

void RainEngine::GoScr(std::optional<long> steps) {
  Start();
  for (long done = 0; !steps || done < *steps; ++done) GuardedStep();
}

void RainEngine::Start() {
  Platform& platform = process_.platform;
  Seed();
  trapUsed_ = false;
  try {
    state_.settings = ReadSettingsFields(platform.SettingsFile());
  } catch (const VortexError&) {
    trapUsed_ = true;
    state_.settings = RecoverSettings(platform.SettingsFile());
  }
  PlaceStreams();
}

void RainEngine::Start(const SettingsFields& settings) {
  Seed();
  trapUsed_ = true;
  state_.settings = settings;
  PlaceStreams();
}

void RainEngine::GuardedStep() {
  try {
    Step();
  } catch (const VortexError&) {
    // A setting that is no number fails where it is first used. The first failure
    // rewrites the defaults and starts the streams again; the grid, the faders and
    // the step count carry on.
    if (trapUsed_) throw;
    trapUsed_ = true;
    state_.settings = RecoverSettings(process_.platform.SettingsFile());
    PlaceStreams();
  }
}

void RainEngine::Step() {
  for (Stream& stream : state_.streams) {
    stream.y += kCell;
    if (stream.y >= kWrapY) {
      stream.y = 1;
      stream.x = RandomColumnX();
    }
  }

  // The head is drawn Speed times so that a larger value slows the rain.
  const std::uint64_t passes = HeadPasses(state_.settings[0].Number());
  for (std::uint64_t pass = 0; pass < passes; ++pass) {
    for (const Stream& stream : state_.streams) {
      int glyph = RandomBetween(1, 22);
      Record(stream.x, stream.y, glyph);
      Paint(glyph, stream.x, stream.y, kHeadShade);
    }
  }

  ++state_.StepCount;
  if (state_.StepCount > kFlickerAfterStep) Flicker();
  process_.platform.DoEvents();

  for (const Stream& stream : state_.streams) {
    int glyph = RandomBetween(1, stream.trailBound);
    Record(stream.x, stream.y, glyph > 22 ? 0 : glyph);
    Paint(glyph, stream.x, stream.y, kTrailShade);
  }

  RunFaders();
  process_.platform.DoEvents();
}

void RainEngine::UpdateFlickerRows() {
  const double factor = state_.settings[3].Number();
  if (factor == 1) {
    state_.FlickerRows = 36;
  } else if (factor == 1.24 || factor == 0) {
    state_.FlickerRows = 46;
  } else if (factor == 1.6) {
    state_.FlickerRows = 59;
  }
}

void RainEngine::Flicker() {
  const int glyph = RandomBetween(1, 22);
  // Looks for a cell that holds glyph 2. The search yields nothing to input, so it
  // gives up after a fixed number of tries rather than hang when there is none.
  for (int attempt = 0; attempt < kFlickerTries; ++attempt) {
    const int x = RandomColumnX();
    UpdateFlickerRows();
    const int row = static_cast<int>(Rnd() * state_.FlickerRows);
    if (state_.GlyphGrid[CellIndex(x)][row] == 2) {
      Paint(glyph, x, kCell * row, kTrailShade);
      return;
    }
  }
}

void RainEngine::RunFaders() {
  // Faders n selects the last n of the six; values outside 0-6 are held to that range.
  double count = std::nearbyint(state_.settings[4].Number());
  count = std::clamp(count, 0.0, 6.0);
  const size_t first = state_.faders.size() - static_cast<size_t>(count);
  for (size_t i = first; i < state_.faders.size(); ++i) {
    if (state_.StepCount > state_.faders[i].threshold) FaderTurn(state_.faders[i]);
  }
}

void RainEngine::FaderTurn(Fader& fader) {
  if (fader.y > kFaderWrapY) {
    fader.y = -kCell;
    fader.x = RandomColumnX();
  }
  CellPosition& cursor = state_.TailCursor;
  cursor = {fader.x, fader.y};
  fader.y += kCell;
  Paint(Recorded(fader.x, fader.y), fader.x, fader.y, 9);

  // The tail starts at the old head, so the cell just above the new head keeps
  // shade 9 for a second step.
  for (int shade : kTailShades) {
    cursor.y -= kCell;
    if (cursor.y < 0) return;
    Paint(Recorded(cursor.x, cursor.y), cursor.x, cursor.y, shade);
  }
  cursor.y -= kCell;
  if (cursor.y < 0) return;
  Paint(kEraseGlyph, cursor.x, cursor.y, 0);
  Record(cursor.x, cursor.y, 0);
}

}  // namespace vortex
