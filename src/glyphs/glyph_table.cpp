// Stroke tables of the 22 glyphs. Rows are data only, in drawing order: later
// rows paint over earlier ones, so black rows cut gaps into what came before.
// Shared parts (the foot of glyphs 9, 17, 18, 19; the upper arcs of 13 and 14)
// are repeated in full so each glyph reads on its own.
#include "glyphs/glyph_table.h"

#include <array>

namespace vortex {
namespace {

constexpr StrokeColor B = StrokeColor::Body;
constexpr StrokeColor H = StrokeColor::Highlight;
constexpr StrokeColor K = StrokeColor::Black;
constexpr StrokeColor C2 = StrokeColor::Colour2;

constexpr Stroke Line(double a1, double b1, double a2, double b2, StrokeColor c) {
  return {StrokeKind::Line, c, a1, b1, a2, b2, 0, false, 0, 0};
}
constexpr Stroke Box(double a1, double b1, double a2, double b2, StrokeColor c) {
  return {StrokeKind::Box, c, a1, b1, a2, b2, 0, false, 0, 0};
}
// Corners stay in the order written; some fills give the lower edge first.
constexpr Stroke Fill(double a1, double b1, double a2, double b2, StrokeColor c) {
  return {StrokeKind::Fill, c, a1, b1, a2, b2, 0, false, 0, 0};
}
// Radius in window pixels, not scaled with the cell.
constexpr Stroke Circle(double a, double b, double r, StrokeColor c) {
  return {StrokeKind::Circle, c, a, b, 0, 0, r, false, 0, 0};
}
// Radius in design units, scaled with the cell.
constexpr Stroke CircleS(double a, double b, double r, StrokeColor c) {
  return {StrokeKind::Circle, c, a, b, 0, 0, r, true, 0, 0};
}
constexpr Stroke Arc(double a, double b, double r, double t1, double t2, StrokeColor c) {
  return {StrokeKind::Arc, c, a, b, 0, 0, r, false, t1, t2};
}
constexpr Stroke ArcS(double a, double b, double r, double t1, double t2, StrokeColor c) {
  return {StrokeKind::Arc, c, a, b, 0, 0, r, true, t1, t2};
}
constexpr Stroke Flat(double a, double b, double r, double t1, double t2, StrokeColor c) {
  return {StrokeKind::FlatArc, c, a, b, 0, 0, r, false, t1, t2};
}
constexpr Stroke Point(double a, double b, StrokeColor c) {
  return {StrokeKind::Point, c, a, b, 0, 0, 0, false, 0, 0};
}

// 1: upright with a cross bar and a small square below the bar. The black fill
// falls on a cell that is still blank; it keeps its place all the same.
constexpr std::array kGlyph1{
    Fill(0, 0, 3, 10, K),
    Fill(0, 0, 2, 10, B),  Line(1, 0, 1, 10, H),
    Fill(0, 7, 10, 5, B),  Line(0, 6, 10, 6, H),
    Fill(5, 9, 7, 10, H),  Point(6, 9.5, C2),
};

// 2: block split into two legs under a top bar, with a dot at the right.
constexpr std::array kGlyph2{
    Box(0, 0, 8, 10, K),
    Fill(1, 0, 7, 10, B),  Line(3, 2, 5, 2, H),
    Line(4, 3, 4, 10, K),  // splits the block before the legs get their highlight
    Line(2, 3, 2, 10, H),  Line(6, 3, 6, 10, H),
    Fill(9, 6, 10, 7, B),
};

// 3: ring crossed by an upright.
constexpr std::array kGlyph3{
    CircleS(5, 5, 4, H), CircleS(5, 5, 3, B), CircleS(5, 5, 2, K),
    Fill(4, 0, 6, 10, B), Line(5, 0, 5, 10, H),
};

// 4: ring open to the right with a bar into its centre; the innermost arc
// keeps its pixel radius.
constexpr std::array kGlyph4{
    ArcS(5, 5, 5, 1.5, 5, B), ArcS(5, 5, 4.5, 1.5, 5, B), ArcS(5, 5, 4, 1, 5.5, H),
    Arc(5, 5, 3, 1, 5.5, B),
    Fill(4, 6, 10, 4, B),     Line(5, 5, 9, 5, H),
};

// 5: top bar, right upright, short middle dash.
constexpr std::array kGlyph5{
    Fill(0, 0, 10, 2, B), Line(0, 1, 10, 1, H),
    Fill(7, 2, 9, 10, B), Line(8, 1, 8, 10, H),
    Fill(2, 5, 5, 7, B),  Line(2, 6, 5, 6, H),
};

// 6: step shape, upper left and lower right joined by a bar.
constexpr std::array kGlyph6{
    Fill(0, 0, 2, 4, B),  Line(1, 0, 1, 4, H),
    Fill(8, 6, 10, 10, B), Line(9, 6, 9, 10, H),
    Fill(1, 4, 9, 6, B),  Line(0, 5, 10, 5, H),
};

// 7: V of two slanted strokes.
constexpr std::array kGlyph7{
    Line(0, 0, 5, 10, B),  Line(0, 0, 6, 10, H), Line(0, 0, 7, 10, B),
    Line(5, 10, 9, 0, B),  Line(6, 10, 9, 0, H), Line(7, 10, 9, 0, B),
};

// 8: two bars, an upright and two dots.
constexpr std::array kGlyph8{
    Line(0, 2, 10, 2, B), Line(1, 3, 9, 3, H),
    Line(0, 8, 10, 8, B), Line(1, 7, 9, 7, H),
    Line(5, 0, 5, 10, H),
    Point(2, 5, B),       Point(8, 5, B),
};

// 9: upright with foot, and a short dash.
constexpr std::array kGlyph9{
    Fill(0, 0, 2, 6, B),   Line(1, 1, 1, 7, H),
    Line(1, 7, 5, 10, H),  Line(0, 7, 4, 10, B), Line(2, 7, 6, 10, B),
    Fill(4, 2, 7, 4, B),   Line(5, 3, 8, 3, H),
};

// 10: two opposed curves; the outline reaches into the gutters beside the cell.
constexpr std::array kGlyph10{
    Arc(3, 8, 3, 3, 0.5, H), Arc(3, 6, 3, 3, 0.5, B), Arc(3, 7, 3, 3, 0.5, H),
    Arc(7, 5, 3, 6, 3, B),   Arc(7, 3, 3, 6, 3, B),   Arc(7, 4, 3, 6, 3, H),
    Box(-1, -1, 11, 11, K),
};

// 11: curve open to the right, with a slanted tick.
constexpr std::array kGlyph11{
    Arc(5, 5, 5, 1.5, 5, B), Arc(6, 5, 5, 1.5, 5, H), Arc(7, 5, 5, 1.5, 5, B),
    Line(7, 3, 9, 5, B),     Line(7, 4, 9, 6, H),     Line(7, 5, 9, 7, B),
};

// 12: stub at the top left and two crossing slants.
constexpr std::array kGlyph12{
    Fill(0, 0, 1, 2, B),  Line(1, 0, 1, 2, H),
    Line(1, 2, 8, 8, B),  Line(1, 3, 8, 9, H),  Line(1, 4, 8, 10, B),
    Line(9, 1, 2, 6, B),  Line(9, 2, 2, 7, H),  Line(9, 3, 2, 8, B),
};

// 13: shallow bowl above a shallow dome, small rings at top and bottom.
constexpr std::array kGlyph13{
    Flat(5, 8, 5, 6, 3, B), Flat(5, 7, 5, 6, 3, H), Flat(5, 6, 5, 6, 3, B),
    Flat(5, 2, 5, 3, 6, B), Flat(5, 3, 5, 3, 6, H), Flat(5, 4, 5, 3, 6, B),
    Circle(5, 1, 1, B),     Point(5, 1, H),
    Circle(5, 9, 1, B),     Point(5, 9, H),
};

// 14: shallow bowl over an upright.
constexpr std::array kGlyph14{
    Flat(5, 2, 5, 3, 6, B), Flat(5, 3, 5, 3, 6, H), Flat(5, 4, 5, 3, 6, B),
    Fill(4, 1, 6, 9, B),    Line(5, 0, 5, 10, H),
};

// 15: X of two slanted strokes.
constexpr std::array kGlyph15{
    Line(0, 2, 10, 8, B), Line(0, 2, 9, 8, H), Line(0, 2, 8, 8, B),
    Line(8, 2, 0, 8, B),  Line(9, 2, 0, 8, H), Line(10, 2, 0, 8, B),
};

// 16: offset hash of two uprights and two bars.
constexpr std::array kGlyph16{
    Fill(2, 2, 4, 10, B), Line(3, 2, 3, 10, H),
    Fill(0, 2, 8, 4, B),  Line(0, 3, 8, 3, H),
    Fill(6, 0, 8, 8, B),  Line(7, 0, 7, 8, H),
    Fill(2, 6, 10, 8, B), Line(2, 7, 10, 7, H),
};

// 17: upright with foot, and two short uprights.
constexpr std::array kGlyph17{
    Fill(0, 0, 2, 6, B),  Line(1, 1, 1, 7, H),
    Line(1, 7, 5, 10, H), Line(0, 7, 4, 10, B), Line(2, 7, 6, 10, B),
    Line(4, 1, 4, 4, B),  Line(5, 1, 5, 4, H),
    Line(7, 1, 7, 4, B),  Line(8, 1, 8, 4, H),
};

// 18: upright with foot, a top bar and a hooked right side.
constexpr std::array kGlyph18{
    Fill(0, 0, 2, 6, B),  Line(1, 1, 1, 7, H),
    Line(1, 7, 5, 10, H), Line(0, 7, 4, 10, B), Line(2, 7, 6, 10, B),
    Line(0, 0, 8, 0, B),  Line(0, 1, 9, 1, H),  Line(0, 2, 8, 2, B),
    Line(8, 0, 8, 5, B),  Line(9, 0, 9, 5, H),
    Line(9, 5, 10, 8, H), Line(8, 5, 10, 8, B),
};

// 19: bars over a shorter upright with the same foot as glyph 9.
constexpr std::array kGlyph19{
    Line(0, 0, 9, 0, H),  Line(0, 1, 9, 1, B),  Line(0, 3, 9, 3, H),
    Fill(0, 4, 2, 6, B),  Line(1, 5, 1, 7, H),
    Line(1, 7, 5, 10, H), Line(0, 7, 4, 10, B), Line(2, 7, 6, 10, B),
};

// 20: right upright, cross bar, short left upright with a slanted foot.
constexpr std::array kGlyph20{
    Fill(7, 1, 9, 9, B),  Line(8, 0, 8, 10, H),
    Fill(0, 2, 10, 4, B), Line(0, 3, 10, 3, H),
    Fill(0, 2, 2, 5, B),  Line(1, 2, 1, 6, H),
    Line(1, 6, 4, 9, H),  Line(0, 6, 3, 9, B),
};

// 21: two bars crossed by a slant.
constexpr std::array kGlyph21{
    Fill(1, 2, 9, 4, B),  Line(0, 3, 10, 3, H),
    Fill(1, 6, 9, 8, B),  Line(0, 7, 10, 7, H),
    Line(6, 0, 3, 9, H),  Line(7, 0, 3, 10, B), Line(5, 0, 3, 8, B),
};

// 22: chevron pointing right.
constexpr std::array kGlyph22{
    Line(2, 2, 8, 5, H), Line(1, 1, 9, 5, B),
    Line(8, 5, 2, 8, H), Line(9, 5, 2, 9, B),
};

constexpr std::array<std::span<const Stroke>, kGlyphCount> kGlyphs{
    kGlyph1,  kGlyph2,  kGlyph3,  kGlyph4,  kGlyph5,  kGlyph6,  kGlyph7,  kGlyph8,
    kGlyph9,  kGlyph10, kGlyph11, kGlyph12, kGlyph13, kGlyph14, kGlyph15, kGlyph16,
    kGlyph17, kGlyph18, kGlyph19, kGlyph20, kGlyph21, kGlyph22,
};

}  // namespace

std::span<const Stroke> GlyphStrokes(int number) {
  if (number < 1 || number > kGlyphCount) return {};
  return kGlyphs[static_cast<std::size_t>(number - 1)];
}

}  // namespace vortex
