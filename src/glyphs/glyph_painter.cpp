/*
 * Holds glyph calls back. Paint counts each call's operations on the canvas at once but keeps the
 * call with its cell picture. Settle, run when the canvas settles what is pending, puts the held
 * calls in, in order: it skips those a later blank covers, stamps whole ones and draws split ones
 * up to where counting stopped.
 */
#include "glyphs/glyph_painter.h"

namespace vortex {
namespace {

bool Inside(const PixelRect& inner, const PixelRect& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

}  // namespace

GlyphPainter::GlyphPainter(Canvas& canvas, std::size_t cellBudgetBytes)
    : canvas_(canvas), cells_(cellBudgetBytes) {}

GlyphPainter::~GlyphPainter() {
  // The held calls were counted already, so their pixels go in before the painter goes.
  if (!held_.empty()) canvas_.SettlePending();
}

void GlyphPainter::Paint(const GlyphCall& call) {
  const int operations = call.Operations();
  ++counts_.calls;
  counts_.operations += static_cast<std::uint64_t>(operations);
  if (held_.size() >= kMostHeld) canvas_.SettlePending();
  // Trim may erase pictures that held places point to, so it runs only while nothing is held.
  if (held_.empty()) cells_.Trim();  // no picture is in use

  const CellPlace place = cells_.Find(call);
  if (place.image == nullptr) {
    PaintOperations(canvas_, call, 0, operations);
    counts_.drawnOperations += static_cast<std::uint64_t>(operations);
    return;
  }
  // The call's first operation blanks its box: whatever lies wholly inside it now is
  // never seen.
  for (Held& earlier : held_) {
    if (!earlier.covered && Inside(earlier.reach, place.box)) {
      earlier.covered = true;
      ++counts_.covered;
    }
  }
  held_.push_back(
      {call, place, place.image->bounds.Moved(place.originX, place.originY), operations, 0, false});
  lastHeld_ = true;

  const Palette palette = call.Colors();
  for (int i = 0; i < operations; ++i) {
    // If CountHeldBack settles the painter, Settle draws operations 0..i and clears lastHeld_, so
    // the rest of this call is drawn as it comes.
    if (lastHeld_) {
      held_.back().counted = i + 1;
      canvas_.CountHeldBack(*this);  // a present here settles the call so far
    } else {
      PaintOperation(canvas_, call.Operation(i), palette);
      ++counts_.drawnOperations;
    }
  }
}

void GlyphPainter::Settle() {
  // What is carried out now was counted already.
  DrawObserver* observer = canvas_.Observer();
  canvas_.SetObserver(nullptr);
  for (const Held& held : held_) {
    if (held.covered) continue;
    if (held.counted == held.operations) {
      canvas_.Stamp(*held.place.image, held.place.originX, held.place.originY,
                    held.call.Colors().data());
      ++counts_.copied;
    } else {
      PaintOperations(canvas_, held.call, 0, held.counted);
      counts_.drawnOperations += static_cast<std::uint64_t>(held.counted);
      ++counts_.cutShort;
    }
  }
  held_.clear();
  lastHeld_ = false;
  canvas_.SetObserver(observer);
}

}  // namespace vortex
