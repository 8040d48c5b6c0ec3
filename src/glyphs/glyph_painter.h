// GlyphPainter: DrawGlyph's calls on one canvas, each operation counted at once (the
// virtual clock of a paced window runs as before) but the pixels held back until the
// canvas is next read or drawn on, which for a window is its next present. Then the
// calls are copied in from their cell pictures, in the order they came, leaving out
// every call whose pixels a later call's blank covers before anybody could see them.
// A call the cells cannot hold is drawn as it comes; a call a present falls in the
// middle of is drawn up to there, and the rest of it as it comes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "canvas/canvas.h"
#include "glyphs/cell_cache.h"
#include "glyphs/glyph_call.h"

namespace vortex {

struct GlyphPainterCounts {
  std::uint64_t calls = 0;            // calls painted
  std::uint64_t operations = 0;       // their drawing operations, all counted
  std::uint64_t covered = 0;          // calls left out, covered by a later one
  std::uint64_t copied = 0;           // calls copied in whole from their pictures
  std::uint64_t cutShort = 0;         // calls a present fell in the middle of
  std::uint64_t drawnOperations = 0;  // operations carried out one by one
};

class GlyphPainter : private PendingDrawing {
 public:
  // The cell pictures may take this much memory: a frame of the rain touches a few
  // dozen cells, and the pictures of every phase of every glyph take a few megabytes.
  static constexpr std::size_t kCellBudgetBytes = std::size_t{2} << 20;

  explicit GlyphPainter(Canvas& canvas, std::size_t cellBudgetBytes = kCellBudgetBytes);
  ~GlyphPainter() override;
  GlyphPainter(const GlyphPainter&) = delete;
  GlyphPainter& operator=(const GlyphPainter&) = delete;

  Canvas& Surface() { return canvas_; }
  void Paint(const GlyphCall& call);

  const GlyphPainterCounts& Counts() const { return counts_; }
  const CellCacheCounts& CellCounts() const { return cells_.Counts(); }

 private:
  struct Held {
    GlyphCall call;
    CellPlace place;
    PixelRect reach;  // of every pixel the call writes
    int operations = 0;
    int counted = 0;  // of its operations
    bool covered = false;
  };
  // Held calls past this are carried out, whether or not anybody reads the canvas.
  static constexpr std::size_t kMostHeld = 1024;

  void Settle() override;

  Canvas& canvas_;
  CellCache cells_;
  std::vector<Held> held_;
  bool lastHeld_ = false;  // the call being counted is still held
  GlyphPainterCounts counts_;
};

}  // namespace vortex
