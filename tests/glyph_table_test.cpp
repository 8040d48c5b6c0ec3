// Guards the glyph tables against transcription slips: totals, shared parts and
// a few exact rows.
#include "glyphs/glyph_table.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <span>

namespace vortex {
namespace {

bool Same(const Stroke& x, const Stroke& y) {
  return x.kind == y.kind && x.color == y.color && x.a1 == y.a1 && x.b1 == y.b1 &&
         x.a2 == y.a2 && x.b2 == y.b2 && x.radius == y.radius &&
         x.scaledRadius == y.scaledRadius && x.start == y.start && x.end == y.end;
}

// Stroke k (1-based) of glyph n.
const Stroke& At(int n, int k) { return GlyphStrokes(n)[static_cast<std::size_t>(k - 1)]; }

TEST(GlyphTable, PerGlyphStrokeCounts) {
  constexpr std::array<std::size_t, kGlyphCount> kCounts{7, 7, 5, 6, 6, 6, 6, 7,  7, 7, 6,
                                                         8, 10, 5, 6, 8, 9, 12, 8, 8, 7, 4};
  for (int n = 1; n <= kGlyphCount; ++n)
    EXPECT_EQ(GlyphStrokes(n).size(), kCounts[static_cast<std::size_t>(n - 1)]) << "glyph " << n;
}

TEST(GlyphTable, TotalsByKindAndColour) {
  std::map<StrokeKind, int> kinds;
  std::map<StrokeColor, int> colours;
  int total = 0;
  for (int n = 1; n <= kGlyphCount; ++n)
    for (const Stroke& s : GlyphStrokes(n)) {
      ++kinds[s.kind];
      ++colours[s.color];
      ++total;
    }
  EXPECT_EQ(total, 155);
  const std::map<StrokeKind, int> wantKinds{
      {StrokeKind::Line, 91},   {StrokeKind::Fill, 30},    {StrokeKind::Box, 2},
      {StrokeKind::Circle, 5},  {StrokeKind::Arc, 13},     {StrokeKind::FlatArc, 9},
      {StrokeKind::Point, 5}};
  EXPECT_EQ(kinds, wantKinds);
  const std::map<StrokeColor, int> wantColours{{StrokeColor::Body, 83},
                                               {StrokeColor::Highlight, 66},
                                               {StrokeColor::Black, 5},
                                               {StrokeColor::Colour2, 1}};
  EXPECT_EQ(colours, wantColours);
}

TEST(GlyphTable, SharedFootOfGlyphs9To19) {
  for (int n : {17, 18})
    for (int k = 1; k <= 5; ++k) EXPECT_TRUE(Same(At(n, k), At(9, k))) << n << "/" << k;
  // Glyph 19 ends with the three-line foot (strokes 3-5 of glyph 9).
  for (int k = 3; k <= 5; ++k) EXPECT_TRUE(Same(At(19, k + 3), At(9, k))) << k;
}

TEST(GlyphTable, SharedUpperArcsOfGlyphs13And14) {
  for (int k = 1; k <= 3; ++k) {
    const Stroke& s = At(14, k);
    EXPECT_TRUE(Same(At(13, k + 3), s)) << k;
    EXPECT_EQ(s.kind, StrokeKind::FlatArc);
    EXPECT_EQ(s.b1, 1 + k);
  }
}

TEST(GlyphTable, OnlyGlyph3AndOuterArcsOf4AreScaled) {
  for (int n = 1; n <= kGlyphCount; ++n) {
    const auto strokes = GlyphStrokes(n);
    for (std::size_t i = 0; i < strokes.size(); ++i) {
      const bool want = (n == 3 && strokes[i].kind == StrokeKind::Circle) || (n == 4 && i < 3);
      EXPECT_EQ(strokes[i].scaledRadius, want) << "glyph " << n << " stroke " << i + 1;
    }
  }
}

TEST(GlyphTable, ExactRows) {
  using enum StrokeKind;
  using enum StrokeColor;
  struct Row { int glyph, stroke; Stroke want; };
  const Row rows[] = {
      {1, 4, {Fill, Body, 0, 7, 10, 5, 0, false, 0, 0}},
      {1, 7, {Point, Colour2, 6, 9.5, 0, 0, 0, false, 0, 0}},
      {2, 4, {Line, Black, 4, 3, 4, 10, 0, false, 0, 0}},
      {3, 3, {Circle, Black, 5, 5, 0, 0, 2, true, 0, 0}},
      {4, 2, {Arc, Body, 5, 5, 0, 0, 4.5, true, 1.5, 5}},
      {4, 4, {Arc, Body, 5, 5, 0, 0, 3, false, 1, 5.5}},
      {10, 4, {Arc, Body, 7, 5, 0, 0, 3, false, 6, 3}},
      {10, 7, {Box, Black, -1, -1, 11, 11, 0, false, 0, 0}},
      {13, 9, {Circle, Body, 5, 9, 0, 0, 1, false, 0, 0}},
      {22, 4, {Line, Body, 9, 5, 2, 9, 0, false, 0, 0}},
  };
  for (const Row& r : rows)
    EXPECT_TRUE(Same(At(r.glyph, r.stroke), r.want)) << r.glyph << "/" << r.stroke;
}

TEST(GlyphTable, NumbersOutsideTheSetAreEmpty) {
  for (int n : {-1, 0, 23, 27}) EXPECT_TRUE(GlyphStrokes(n).empty()) << n;
}

}  // namespace
}  // namespace vortex
