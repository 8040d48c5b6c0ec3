// One DrawGlyph call in window pixels: the cell it blanks and what it draws there.
// Its drawing operations, in order, are the FillBox that blanks the cell (the design
// box with one row above and two below), then the glyph's strokes, or a second blank
// for a number past the set, or nothing more for shade 0 and other numbers.
#pragma once

#include <array>
#include <cstdint>

#include "canvas/canvas.h"
#include "canvas/cell_image.h"
#include "glyphs/glyph_table.h"

namespace vortex {

struct ColorPair {
  Color body;
  Color highlight;
};

// The pair a drawing shade selects: 2 trail green, 9..5 the fader steps, any other
// value the near-white head pair.
ColorPair ShadeColors(double shade);

// The colours of a call's operations as palette indices; 0 stands for no pixel.
enum PaletteIndex : std::uint8_t {
  kNoPixel,
  kBlackIndex,
  kColour2Index,
  kBodyIndex,
  kHighlightIndex
};
using Palette = std::array<Color, CellImage::kColors>;

// One operation of a call, mapped to window pixels.
struct PixelOperation {
  StrokeKind kind;
  PaletteIndex color;
  float x1, y1, x2, y2;  // first point or centre; second point (Line, Box, Fill)
  float radius, start, end;
};

struct GlyphCall {
  double x = 0, y = 0, factor = 1;  // design position and ResolutionFactor
  // 1..22 a glyph; 0 a blank cell; past the set (kBlankTwice) a cell blanked twice.
  int glyph = 0;
  ColorPair colors{};

  static constexpr int kBlankTwice = kGlyphCount + 1;

  int Operations() const;
  PixelOperation Operation(int index) const;
  Palette Colors() const;
};

// Carries out operations [first, last) of the call on the canvas, each counted there.
void PaintOperations(Canvas& canvas, const GlyphCall& call, int first, int last);
// Carries out one operation as it is given, in the palette's colours.
void PaintOperation(Canvas& canvas, const PixelOperation& operation, const Palette& palette);

}  // namespace vortex
