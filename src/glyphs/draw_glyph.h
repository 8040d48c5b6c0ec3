// DrawGlyph: blanks one character cell of the saver window and draws one of the 22
// glyphs in it, at design-space position (x, y), in the colour pair of `shade`,
// scaled by the painter's ResolutionFactor. On its first call in a process it loads
// the settings file into process.Settings. A text where a number is needed throws
// VortexError to the caller; the arguments are never changed.
//
// Drawn on a Canvas, every operation is carried out at once; handed to a GlyphPainter,
// the operations are counted at once and their pixels copied in later, from the
// painter's cells, in the same order, as far as a later call does not cover them.
#pragma once

#include "platform/process.h"
#include "core/variant.h"
#include "canvas/canvas.h"
#include "glyphs/glyph_call.h"

namespace vortex {

class GlyphPainter;

void DrawGlyph(Process& process, Canvas& canvas, const Variant& glyph, const Variant& x,
               const Variant& y, const Variant& shade);
void DrawGlyph(Process& process, GlyphPainter& painter, const Variant& glyph, const Variant& x,
               const Variant& y, const Variant& shade);

}  // namespace vortex
