#include "glyphs/draw_glyph.h"

#include <cmath>

#include "glyphs/glyph_painter.h"
#include "settings/settings_file.h"

namespace vortex {
namespace {

constexpr Color kBlack = Rgb(0, 0, 0);
constexpr Color kColour2 = Rgb(2, 0, 0);  // glyph 1's almost black dot
constexpr float kFlatArcAspect = 0.2f;

// The colour value as the Settings array keeps it: red + 256 green + 65536 blue.
double StoredColor(Color color) {
  return static_cast<double>(((color >> 16) & 0xFF) | (color & 0xFF00) | ((color & 0xFF) << 16));
}

void LoadSettingsOnce(Process& process) {
  auto& settings = process.Settings;
  if (settings[kLoadedMarker].Number() != 0) return;
  ReadSettings(process.platform.SettingsFile(), settings[kSpeed], settings[kSpare2],
               settings[kSpare3], settings[kResolutionFactor], settings[kFaders]);
  settings[kLoadedMarker] = Variant(100);
}

// What a glyph number draws after the blank: its strokes, a second blank for numbers
// past the set (the engine uses them for gaps), else nothing.
int GlyphOf(double number) {
  if (number >= 1 && number <= kGlyphCount && number == std::floor(number))
    return static_cast<int>(number);
  return number > kGlyphCount ? GlyphCall::kBlankTwice : 0;
}

// Chooses the shade's colours and leaves them in the Settings array, as every call
// with a shade other than 0 does.
ColorPair TakeShade(Process& process, double level) {
  const ColorPair pair = ShadeColors(level);
  process.Settings[kBodyColor] = Variant(StoredColor(pair.body));
  process.Settings[kHighlightColor] = Variant(StoredColor(pair.highlight));
  return pair;
}

PaletteIndex IndexOf(StrokeColor color) {
  switch (color) {
    case StrokeColor::Body: return kBodyIndex;
    case StrokeColor::Highlight: return kHighlightIndex;
    case StrokeColor::Black: return kBlackIndex;
    case StrokeColor::Colour2: return kColour2Index;
  }
  return kBlackIndex;
}

}  // namespace

ColorPair ShadeColors(double shade) {
  if (shade == 2) return {Rgb(10, 156, 30), Rgb(10, 255, 30)};
  if (shade == 9) return {Rgb(8, 120, 24), Rgb(10, 176, 30)};
  if (shade == 8) return {Rgb(6, 96, 18), Rgb(8, 120, 24)};
  if (shade == 7) return {Rgb(5, 75, 14), Rgb(6, 96, 18)};
  if (shade == 6) return {Rgb(2, 30, 8), Rgb(5, 75, 14)};
  if (shade == 5) return {Rgb(1, 36, 3), Rgb(2, 5, 8)};
  return {Rgb(166, 255, 166), Rgb(255, 255, 255)};
}

int GlyphCall::Operations() const {
  if (glyph >= 1 && glyph <= kGlyphCount)
    return 1 + static_cast<int>(GlyphStrokes(glyph).size());
  return glyph == kBlankTwice ? 2 : 1;
}

// Design space to window pixels: the sum and product in double precision, handed to
// the canvas in single precision.
PixelOperation GlyphCall::Operation(int index) const {
  const auto X = [this](double a) { return static_cast<float>((x + a) * factor); };
  const auto Y = [this](double b) { return static_cast<float>((y + b) * factor); };
  if (index == 0 || glyph == kBlankTwice)
    return {StrokeKind::Fill, kBlackIndex, X(0), Y(-1), X(10), Y(12), 0, 0, 0};
  const Stroke& s = GlyphStrokes(glyph)[static_cast<std::size_t>(index - 1)];
  const auto radius = static_cast<float>(s.scaledRadius ? s.radius * factor : s.radius);
  return {s.kind, IndexOf(s.color), X(s.a1), Y(s.b1), X(s.a2), Y(s.b2),
          radius, static_cast<float>(s.start), static_cast<float>(s.end)};
}

Palette GlyphCall::Colors() const {
  return {kBlack, kBlack, kColour2, colors.body, colors.highlight, kBlack, kBlack, kBlack};
}

void PaintOperation(Canvas& canvas, const PixelOperation& op, const Palette& palette) {
  const Color color = palette[op.color];
  switch (op.kind) {
    case StrokeKind::Line: canvas.Line(op.x1, op.y1, op.x2, op.y2, color); break;
    case StrokeKind::Box: canvas.Box(op.x1, op.y1, op.x2, op.y2, color); break;
    case StrokeKind::Fill: canvas.FillBox(op.x1, op.y1, op.x2, op.y2, color); break;
    case StrokeKind::Circle: canvas.Circle(op.x1, op.y1, op.radius, color); break;
    case StrokeKind::Arc:
      canvas.Arc(op.x1, op.y1, op.radius, op.start, op.end, color);
      break;
    case StrokeKind::FlatArc:
      canvas.EllipseArc(op.x1, op.y1, op.radius, op.start, op.end, kFlatArcAspect, color);
      break;
    case StrokeKind::Point: canvas.Point(op.x1, op.y1, color); break;
  }
}

void PaintOperations(Canvas& canvas, const GlyphCall& call, int first, int last) {
  const Palette palette = call.Colors();
  for (int i = first; i < last; ++i) PaintOperation(canvas, call.Operation(i), palette);
}

void DrawGlyph(Process& process, Canvas& canvas, const Variant& glyph, const Variant& x,
               const Variant& y, const Variant& shade) {
  LoadSettingsOnce(process);
  GlyphCall call;
  call.x = x.Number();
  call.y = y.Number();
  call.factor = process.Settings[kResolutionFactor].Number();
  PaintOperations(canvas, call, 0, 1);  // the blank comes before the shade is read

  const double level = shade.Number();
  if (level == 0) return;
  call.colors = TakeShade(process, level);
  call.glyph = GlyphOf(glyph.Number());
  PaintOperations(canvas, call, 1, call.Operations());
}

void DrawGlyph(Process& process, GlyphPainter& painter, const Variant& glyph, const Variant& x,
               const Variant& y, const Variant& shade) {
  LoadSettingsOnce(process);
  const Variant& factor = process.Settings[kResolutionFactor];
  // Text that may fail as a number fails part way through the call: the painter's
  // canvas takes that call as it comes.
  if (!x.IsNumber() || !y.IsNumber() || !factor.IsNumber() || !shade.IsNumber() ||
      !glyph.IsNumber()) {
    DrawGlyph(process, painter.Surface(), glyph, x, y, shade);
    return;
  }
  GlyphCall call;
  call.x = x.Number();
  call.y = y.Number();
  call.factor = factor.Number();
  if (const double level = shade.Number(); level != 0) {
    call.colors = TakeShade(process, level);
    call.glyph = GlyphOf(glyph.Number());
  }
  painter.Paint(call);
}

}  // namespace vortex
