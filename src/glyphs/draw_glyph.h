// DrawGlyph: blanks one character cell of the saver window and draws one of the 22
// glyphs in it, at design-space position (x, y), in the colour pair of `shade`,
// scaled by the painter's ResolutionFactor. On its first call in a process it loads
// the settings file into process.Settings. A text where a number is needed throws
// VortexError to the caller; the arguments are never changed.
#pragma once

#include "core/process.h"
#include "core/variant.h"
#include "canvas/canvas.h"

namespace vortex {

void DrawGlyph(Process& process, Canvas& canvas, const Variant& glyph, const Variant& x,
               const Variant& y, const Variant& shade);

struct ColorPair {
  Color body;
  Color highlight;
};

// The pair a drawing shade selects: 2 trail green, 9..5 the fader steps, any other
// value the near-white head pair.
ColorPair ShadeColors(double shade);

}  // namespace vortex
