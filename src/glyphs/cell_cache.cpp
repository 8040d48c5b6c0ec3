/*
 * Finds or makes the picture of a glyph call. Find maps the call's x and y to per-axis phases
 * through the Axis memory of the current factor, then packs the glyph and both phases into a
 * shortcut key. On a shortcut miss it falls to FindByKey, which rounds every coordinate relative
 * to the origin and looks up or rasterises the entry. Shortcuts and axis memory belong to one
 * factor and are rebuilt when it changes. Trim erases old entries and so empties every shortcut.
 */
#include "glyphs/cell_cache.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vortex {
namespace {

// The bits of a double (memcpy rather than std::bit_cast, which emscripten's libc++ lacks).
std::uint64_t BitsOf(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Offsets and pictures past this are not kept (a ResolutionFactor far from the usual
// ones): such calls are drawn as they come.
constexpr double kLargestOffset = 255;
constexpr double kFarthestOrigin = 1 << 29;

// Rounds half up, in double: 2.5 gives 3 and -2.5 gives -2, the same on the axis path and in
// FindByKey.
double Snap(float v) { return std::floor(static_cast<double>(v) + 0.5); }

// An index into a table of 2^tableBits from bits that may all be at the top (small
// whole numbers as doubles) or at the bottom: the top bits of the product mix them all.
std::size_t SpreadBits(std::uint64_t bits, int tableBits) {
  // Keeps the top tableBits bits of the 64-bit product, so tableBits must be 1 to 63; with
  // kRememberedBits 9 the shift is 55 and the index is below 512.
  return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> (64 - tableBits));
}

bool HasSecondPoint(StrokeKind kind) {
  return kind == StrokeKind::Line || kind == StrokeKind::Box || kind == StrokeKind::Fill;
}

// The widest a curve reaches from its centre, in whole pixels.
int Reach(const PixelOperation& op) {
  // A curve of radius 2.3 reaches ceil(2.3) + 1 = 4 pixels; the other kinds stay within their own
  // coordinates.
  if (HasSecondPoint(op.kind) || op.kind == StrokeKind::Point) return 0;
  return static_cast<int>(std::ceil(std::fabs(op.radius))) + 1;
}

}  // namespace

bool CellCache::Key::operator==(const Key& other) const {
  return glyph == other.glyph && factorBits == other.factorBits && count == other.count &&
         std::equal(coordinates.begin(), coordinates.begin() + static_cast<long>(count),
                    other.coordinates.begin());
}

std::size_t CellCache::KeyHash::operator()(const Key& key) const {
  std::uint64_t hash = 14695981039346656037ull;
  const auto mix = [&hash](std::uint64_t value) {
    hash ^= value;
    hash *= 1099511628211ull;
  };
  mix(static_cast<std::uint64_t>(key.glyph));
  mix(key.factorBits);
  for (std::size_t i = 0; i < key.count; ++i) mix(static_cast<std::uint16_t>(key.coordinates[i]));
  return static_cast<std::size_t>(hash);
}

const CellCache::AxisPlace& CellCache::Axis::Find(double value, double factor) {
  const std::uint64_t bits = BitsOf(value);
  // A direct-mapped memory: a value landing on another's slot replaces it, and a hit needs the
  // exact bits. The factor is not checked because each Axis belongs to the Phases of one factor.
  AxisPlace& place = remembered_[SpreadBits(bits, kRememberedBits)];
  if (place.known && BitsOf(place.value) == bits) return place;

  // Written before anything can fail, so a value that is too far is remembered with phase -1 and
  // costs only this lookup next time.
  place = {value, 0, -1, true};
  const auto pixel = [&](double offset) {
    // Double arithmetic narrowed to float before snapping, as GlyphCall::Operation produces the
    // coordinates FindByKey snaps, so both give the same pixels.
    return Snap(static_cast<float>((value + offset) * factor));
  };
  const double origin = pixel(offsets_.front());
  if (!(std::fabs(origin) < kFarthestOrigin)) return place;
  place.origin = static_cast<int>(origin);
  std::vector<std::int16_t> pattern;
  pattern.reserve(offsets_.size());
  for (const double offset : offsets_) {
    const double rounded = pixel(offset) - origin;
    if (!(std::fabs(rounded) <= kLargestOffset)) return place;
    pattern.push_back(static_cast<std::int16_t>(rounded));
  }
  // Equal patterns share one id, so positions that round alike share pictures (at factor 1 every
  // whole x does); a new pattern's id is the map's size before insertion.
  place.phase = phases_.emplace(std::move(pattern), static_cast<int>(phases_.size())).first->second;
  return place;
}

CellCache::Phases CellCache::PhasesFor(double factor) {
  // The blank's corners first, then every stroke's points.
  std::vector<double> columns{0, 10}, rows{-1, 12};
  for (int glyph = 1; glyph <= kGlyphCount; ++glyph) {
    for (const Stroke& stroke : GlyphStrokes(glyph)) {
      columns.push_back(stroke.a1);
      rows.push_back(stroke.b1);
      if (HasSecondPoint(stroke.kind)) {
        columns.push_back(stroke.a2);
        rows.push_back(stroke.b2);
      }
    }
  }
  const auto distinct = [](std::vector<double>& offsets) {
    // Sorting from the second element keeps the blank's first corner at the front, where
    // Axis::Find takes its origin.
    std::sort(offsets.begin() + 1, offsets.end());
    offsets.erase(std::unique(offsets.begin() + 1, offsets.end()), offsets.end());
  };
  distinct(columns);
  distinct(rows);
  return {BitsOf(factor), Axis(std::move(columns)), Axis(std::move(rows))};
}

CellCache::Shortcut& CellCache::SlotOf(std::uint64_t key) {
  std::vector<Shortcut>& slots = phases_->shortcuts;
  const std::size_t mask = slots.size() - 1;
  // Linear probing in a power-of-two table: countr_zero gives its bit count and the mask wraps.
  // The loop ends because Grow keeps it at most half full, and key 0 marks an empty slot.
  for (std::size_t i = SpreadBits(key, std::countr_zero(slots.size()));; ++i) {
    Shortcut& slot = slots[i & mask];
    if (slot.key == key || slot.key == 0) return slot;
  }
}

void CellCache::Grow() {
  std::vector<Shortcut> old(phases_->shortcuts.size() * 2);
  old.swap(phases_->shortcuts);
  for (const Shortcut& shortcut : old)
    if (shortcut.key != 0) SlotOf(shortcut.key) = shortcut;
}

CellPlace CellCache::Find(const GlyphCall& call) {
  // A new factor discards the shortcuts and both axes' memory, since every pixel pattern depends
  // on it.
  if (!phases_ || phases_->factorBits != BitsOf(call.factor)) phases_ = PhasesFor(call.factor);
  const AxisPlace column = phases_->columns.Find(call.x, call.factor);
  const AxisPlace row = phases_->rows.Find(call.y, call.factor);

  CellPlace place;
  Entry* entry = nullptr;
  if (column.phase >= 0 && row.phase >= 0 && call.glyph >= 0 && call.glyph <= 0xFF) {
    place.originX = column.origin;
    place.originY = row.origin;
    // Glyph + 1 in the low bits keeps every key non-zero; the column phase starts at bit 8 and the
    // row phase at bit 36. Colours are left out because they are applied when copying.
    const std::uint64_t key = static_cast<std::uint64_t>(call.glyph + 1) |
                              static_cast<std::uint64_t>(column.phase) << 8 |
                              static_cast<std::uint64_t>(row.phase) << 36;
    Shortcut* slot = &SlotOf(key);
    if (slot->key == key) {
      entry = slot->entry;
      if (entry != nullptr) ++counts_.hits;
    } else {
      entry = FindByKey(call, place.originX, place.originY);
      // Even a null entry is recorded, so such calls skip the long way next time; past half full
      // the table doubles and slots move, so the slot is found again.
      if (2 * ++phases_->used > phases_->shortcuts.size()) {
        Grow();
        slot = &SlotOf(key);
      }
      *slot = {key, entry};
      counts_.columnPhases = phases_->columns.PhaseCount();
      counts_.rowPhases = phases_->rows.PhaseCount();
    }
  } else {
    // A position too far out for a phase: every coordinate the long way.
    const PixelOperation blank = call.Operation(0);
    const double originX = Snap(blank.x1), originY = Snap(blank.y1);
    if (!(std::fabs(originX) < kFarthestOrigin && std::fabs(originY) < kFarthestOrigin))
      return place;
    place.originX = static_cast<int>(originX);
    place.originY = static_cast<int>(originY);
    entry = FindByKey(call, place.originX, place.originY);
  }
  // A default place with no image tells the caller to draw the call itself.
  if (entry == nullptr) return {};
  entry->lastUse = ++uses_;
  place.image = &entry->image;
  place.box = entry->box.Moved(place.originX, place.originY);
  return place;
}

CellCache::Entry* CellCache::FindByKey(const GlyphCall& call, int originX, int originY) {
  Key key;
  key.glyph = call.glyph;
  key.factorBits = BitsOf(call.factor);
  const auto add = [&](float v, int origin) {
    const double offset = Snap(v) - origin;
    // Offsets past 255 pixels (NaN included), or more than 64 coordinates, make the call
    // unkeepable.
    if (!(std::fabs(offset) <= kLargestOffset) || key.count == kMostCoordinates) return false;
    key.coordinates[key.count++] = static_cast<std::int16_t>(offset);
    return true;
  };
  const int operations = call.Operations();
  for (int i = 0; i < operations; ++i) {
    const PixelOperation op = call.Operation(i);
    if (!add(op.x1, originX) || !add(op.y1, originY)) return nullptr;
    if (HasSecondPoint(op.kind) && (!add(op.x2, originX) || !add(op.y2, originY))) return nullptr;
    // The radius stays out of the key because only the stroke and the factor decide it, and both
    // are fixed by glyph and factorBits.
    if (!(std::fabs(op.radius) <= kLargestOffset)) return nullptr;
  }

  auto found = entries_.find(key);
  if (found != entries_.end()) {
    ++counts_.hits;
    return &found->second;
  }
  ++counts_.misses;
  // The blank's corners, in order.
  const int x2 = key.coordinates[2], y2 = key.coordinates[3];
  // Coordinates 2 and 3 are the blank's second corner, the first being 0, 0: a second corner at
  // (10, 13) gives the box 0, 0, 11, 14.
  const PixelRect box{std::min(0, x2), std::min(0, y2), std::max(0, x2) + 1, std::max(0, y2) + 1};
  found = entries_.emplace(key, Entry{Rasterise(call, key), box, 0}).first;
  counts_.bytes += BytesOf(found->second);
  counts_.mostBytes = std::max(counts_.mostBytes, counts_.bytes);
  counts_.pictures = entries_.size();
  return &found->second;
}

// Draws the call's operations on a canvas of its own, at their rounded offsets, in
// palette indices on a background of 0: drawing is the same wherever whole pixels
// put it, so the picture is the call's pixels anywhere its rounding is the same.
CellImage CellCache::Rasterise(const GlyphCall& call, const Key& key) {
  int left = 0, top = 0, right = 0, bottom = 0, reach = 0;
  const int operations = call.Operations();
  for (std::size_t i = 0; i < key.count; i += 2) {
    left = std::min<int>(left, key.coordinates[i]);
    right = std::max<int>(right, key.coordinates[i]);
    top = std::min<int>(top, key.coordinates[i + 1]);
    bottom = std::max<int>(bottom, key.coordinates[i + 1]);
  }
  for (int i = 0; i < operations; ++i) reach = std::max(reach, Reach(call.Operation(i)));
  // One pixel of margin plus the largest reach on each side: offsets 0..10 with reach 0 give a
  // canvas 13 wide, with the origin at 1.
  const int originX = reach + 1 - left, originY = reach + 1 - top;
  Canvas picture(right - left + 2 * reach + 3, bottom - top + 2 * reach + 3, kNoPixel);
  // The colours are the indices themselves, so the picture records which palette entry each pixel
  // takes.
  const Palette indices{kNoPixel, kBlackIndex, kColour2Index, kBodyIndex, kHighlightIndex, 0, 0, 0};
  std::size_t next = 0;
  const auto at = [&](int origin) { return static_cast<float>(origin + key.coordinates[next++]); };
  for (int i = 0; i < operations; ++i) {
    PixelOperation op = call.Operation(i);
    op.x1 = at(originX);
    op.y1 = at(originY);
    if (HasSecondPoint(op.kind)) {
      op.x2 = at(originX);
      op.y2 = at(originY);
    }
    PaintOperation(picture, op, indices);
  }
  return CellImage::Capture(picture, kNoPixel, originX, originY);
}

void CellCache::Trim() {
  if (counts_.bytes <= budget_) return;
  // Down to three quarters of the budget at once, so that trimming is rare.
  std::vector<std::pair<std::uint64_t, const Key*>> byAge;
  byAge.reserve(entries_.size());
  for (const auto& [key, entry] : entries_) byAge.emplace_back(entry.lastUse, &key);
  // Oldest first; with a budget of 2 MiB, eviction stops at 1.5 MiB.
  std::sort(byAge.begin(), byAge.end());
  for (const auto& [lastUse, key] : byAge) {
    if (counts_.bytes <= budget_ / 4 * 3) break;
    const auto found = entries_.find(*key);
    counts_.bytes -= BytesOf(found->second);
    entries_.erase(found);
    ++counts_.evicted;
  }
  // The shortcuts may lead to pictures gone.
  if (phases_) {
    // Axis memory holds no entries and is kept; resetting used makes growth count from zero again.
    std::fill(phases_->shortcuts.begin(), phases_->shortcuts.end(), Shortcut{});
    phases_->used = 0;
  }
  counts_.pictures = entries_.size();
}

}  // namespace vortex
