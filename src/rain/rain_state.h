// Everything the rain remembers from one step to the next. It belongs to the saver
// window and starts all zero. Positions are whole numbers in design space, on
// 13-unit cells: x = 13 * column (columns 0-48).
#pragma once

#include <array>

#include "core/variant.h"
#include "settings/settings_file.h"

namespace vortex {

constexpr int kCell = 13;
constexpr int kGridSize = 101;

struct Stream {
  int x = 0;
  int y = 0;
  int trailBound = 26;  // trail glyphs are drawn from 1 to this; above 22 leave a gap
};

struct Fader {
  int x = 0;
  int y = 0;
  int threshold = 0;  // runs only in steps whose StepCount is above this
};

struct CellPosition {
  int x = 0;
  int y = 0;
};

struct RainState {
  std::array<Stream, 6> streams{{{0, 0, 26}, {0, 0, 27}, {0, 0, 26},
                                 {0, 0, 26}, {0, 0, 26}, {0, 0, 27}}};
  std::array<Fader, 6> faders{{{0, 0, 25}, {0, 0, 30}, {0, 0, 37},
                               {0, 0, 21}, {0, 0, 40}, {0, 0, 45}}};
  CellPosition TailCursor;
  // GlyphGrid[column][row]: the glyph number last recorded for the cell.
  std::array<std::array<int, kGridSize>, kGridSize> GlyphGrid{};
  long StepCount = 0;
  int FlickerRows = 0;
  // The engine's own copies of the five settings: Speed, Spare2, Spare3,
  // ResolutionFactor, Faders.
  SettingsFields settings;
};

// The grid index of a coordinate: the nearest whole cell.
int CellIndex(int coordinate);

}  // namespace vortex
