#include "glyphs/draw_glyph.h"

#include <cmath>

#include "glyphs/glyph_table.h"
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

// Maps design space to window pixels: the sum and product in double precision,
// handed to the canvas in single precision.
struct Mapper {
  double x, y, factor;
  float X(double a) const { return static_cast<float>((x + a) * factor); }
  float Y(double b) const { return static_cast<float>((y + b) * factor); }
  float Radius(const Stroke& s) const {
    return static_cast<float>(s.scaledRadius ? s.radius * factor : s.radius);
  }
};

void DrawStroke(Canvas& canvas, const Mapper& m, const Stroke& s, Color color) {
  switch (s.kind) {
    case StrokeKind::Line:
      canvas.Line(m.X(s.a1), m.Y(s.b1), m.X(s.a2), m.Y(s.b2), color);
      break;
    case StrokeKind::Box:
      canvas.Box(m.X(s.a1), m.Y(s.b1), m.X(s.a2), m.Y(s.b2), color);
      break;
    case StrokeKind::Fill:
      canvas.FillBox(m.X(s.a1), m.Y(s.b1), m.X(s.a2), m.Y(s.b2), color);
      break;
    case StrokeKind::Circle:
      canvas.Circle(m.X(s.a1), m.Y(s.b1), m.Radius(s), color);
      break;
    case StrokeKind::Arc:
      canvas.Arc(m.X(s.a1), m.Y(s.b1), m.Radius(s), static_cast<float>(s.start),
                 static_cast<float>(s.end), color);
      break;
    case StrokeKind::FlatArc:
      canvas.EllipseArc(m.X(s.a1), m.Y(s.b1), m.Radius(s), static_cast<float>(s.start),
                        static_cast<float>(s.end), kFlatArcAspect, color);
      break;
    case StrokeKind::Point:
      canvas.Point(m.X(s.a1), m.Y(s.b1), color);
      break;
  }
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

void DrawGlyph(Process& process, Canvas& canvas, const Variant& glyph, const Variant& x,
               const Variant& y, const Variant& shade) {
  LoadSettingsOnce(process);
  auto& settings = process.Settings;
  const Mapper m{x.Number(), y.Number(), settings[kResolutionFactor].Number()};

  // The blanked cell: the design box with one row above and two below.
  const float left = m.X(0), top = m.Y(-1), right = m.X(10), bottom = m.Y(12);
  canvas.FillBox(left, top, right, bottom, kBlack);

  const double level = shade.Number();
  if (level == 0) return;
  const ColorPair pair = ShadeColors(level);
  settings[kBodyColor] = Variant(StoredColor(pair.body));
  settings[kHighlightColor] = Variant(StoredColor(pair.highlight));

  const double number = glyph.Number();
  if (number >= 1 && number <= kGlyphCount && number == std::floor(number)) {
    for (const Stroke& stroke : GlyphStrokes(static_cast<int>(number))) {
      Color color = kBlack;
      switch (stroke.color) {
        case StrokeColor::Body: color = pair.body; break;
        case StrokeColor::Highlight: color = pair.highlight; break;
        case StrokeColor::Black: color = kBlack; break;
        case StrokeColor::Colour2: color = kColour2; break;
      }
      DrawStroke(canvas, m, stroke, color);
    }
  } else if (number > kGlyphCount) {
    // Numbers past the set blank the cell a second time; the engine uses them for gaps.
    canvas.FillBox(left, top, right, bottom, kBlack);
  }
}

}  // namespace vortex
