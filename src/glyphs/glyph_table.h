// The 22 glyphs of the falling code as stroke tables, one row per stroke, in drawing
// order. Offsets are design units from the top-left corner of the 10 x 10 design box.
// No drawing code lives here: DrawGlyph turns the rows into canvas operations.
#pragma once

#include <span>

namespace vortex {

enum class StrokeKind { Line, Box, Fill, Circle, Arc, FlatArc, Point };

// Body and Highlight come from the shade's colour pair; Black and Colour2
// (red 2, green 0, blue 0) are fixed.
enum class StrokeColor { Body, Highlight, Black, Colour2 };

struct Stroke {
  StrokeKind kind;
  StrokeColor color;
  double a1, b1;  // first point, or centre
  double a2, b2;  // second point (Line, Box, Fill); unused otherwise
  double radius;  // Circle, Arc, FlatArc
  bool scaledRadius;  // radius in design units (times ResolutionFactor), else pixels
  double start, end;  // Arc, FlatArc: radians
};

constexpr int kGlyphCount = 22;

// The strokes of glyph `number` (1..22) in drawing order.
std::span<const Stroke> GlyphStrokes(int number);

}  // namespace vortex
