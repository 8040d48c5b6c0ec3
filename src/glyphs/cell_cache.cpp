#include "glyphs/cell_cache.h"

#include <algorithm>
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

double Snap(float v) { return std::floor(static_cast<double>(v) + 0.5); }

bool HasSecondPoint(StrokeKind kind) {
  return kind == StrokeKind::Line || kind == StrokeKind::Box || kind == StrokeKind::Fill;
}

// The widest a curve reaches from its centre, in whole pixels.
int Reach(const PixelOperation& op) {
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

CellPlace CellCache::Find(const GlyphCall& call) {
  // Small whole numbers have all their bits at the top of a double: the top bits of
  // the products are the ones that mix all of them.
  const std::uint64_t mixed = BitsOf(call.x) * 0x9E3779B97F4A7C15ull +
                              BitsOf(call.y) * 0xC2B2AE3D27D4EB4Full +
                              static_cast<std::uint64_t>(call.glyph) * 0x165667B19E3779F9ull;
  Recent& recent = recent_[(mixed >> 56) % kRecentPlaces];
  if (recent.entry != nullptr && recent.glyph == call.glyph && recent.x == call.x &&
      recent.y == call.y && recent.factor == call.factor) {
    ++counts_.hits;
    recent.entry->lastUse = ++uses_;
    return recent.place;
  }

  CellPlace place;
  const PixelOperation blank = call.Operation(0);
  const double originX = Snap(blank.x1), originY = Snap(blank.y1);
  if (!(std::fabs(originX) < kFarthestOrigin && std::fabs(originY) < kFarthestOrigin)) return place;
  place.originX = static_cast<int>(originX);
  place.originY = static_cast<int>(originY);

  Key key;
  key.glyph = call.glyph;
  key.factorBits = BitsOf(call.factor);
  const auto add = [&](float v, double origin) {
    const double offset = Snap(v) - origin;
    if (!(std::fabs(offset) <= kLargestOffset) || key.count == kMostCoordinates) return false;
    key.coordinates[key.count++] = static_cast<std::int16_t>(offset);
    return true;
  };
  const int operations = call.Operations();
  for (int i = 0; i < operations; ++i) {
    const PixelOperation op = call.Operation(i);
    if (!add(op.x1, originX) || !add(op.y1, originY)) return place;
    if (HasSecondPoint(op.kind) && (!add(op.x2, originX) || !add(op.y2, originY))) return place;
    if (!(std::fabs(op.radius) <= kLargestOffset)) return place;
  }
  // The blank's corners, in order.
  const int x2 = place.originX + key.coordinates[2], y2 = place.originY + key.coordinates[3];
  place.box = {std::min(place.originX, x2), std::min(place.originY, y2),
               std::max(place.originX, x2) + 1, std::max(place.originY, y2) + 1};

  auto found = entries_.find(key);
  if (found != entries_.end()) {
    ++counts_.hits;
  } else {
    ++counts_.misses;
    found = entries_.emplace(key, Entry{Rasterise(call, key), 0}).first;
    counts_.bytes += BytesOf(found->second);
    counts_.mostBytes = std::max(counts_.mostBytes, counts_.bytes);
    counts_.pictures = entries_.size();
  }
  found->second.lastUse = ++uses_;
  place.image = &found->second.image;
  recent = {call.glyph, call.x, call.y, call.factor, place, &found->second};
  return place;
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
  const int originX = reach + 1 - left, originY = reach + 1 - top;
  Canvas picture(right - left + 2 * reach + 3, bottom - top + 2 * reach + 3, kNoPixel);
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
  std::sort(byAge.begin(), byAge.end());
  for (const auto& [lastUse, key] : byAge) {
    if (counts_.bytes <= budget_ / 4 * 3) break;
    const auto found = entries_.find(*key);
    counts_.bytes -= BytesOf(found->second);
    entries_.erase(found);
    ++counts_.evicted;
  }
  recent_.fill(Recent{});
  counts_.pictures = entries_.size();
}

}  // namespace vortex
