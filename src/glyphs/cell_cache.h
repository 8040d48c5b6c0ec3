// The pictures of glyph cells, rasterised once and copied in after. A call's pixels
// depend only on its glyph, its factor and where its coordinates fall once rounded to
// pixels, relative to its cell; its colours are a palette applied when copying. So a
// picture is kept per glyph, factor and that pattern of rounded coordinates (the cell's
// sub-pixel phase), made when first needed, and the least recently used ones are
// dropped when the pictures take more than the budget.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "canvas/canvas.h"
#include "canvas/cell_image.h"
#include "glyphs/glyph_call.h"

namespace vortex {

// Where a call's picture goes: its origin (the blank's first corner, in window pixels)
// and the blanked box there.
struct CellPlace {
  const CellImage* image = nullptr;  // none: the call cannot be kept as a picture
  int originX = 0, originY = 0;
  PixelRect box;
};

struct CellCacheCounts {
  std::uint64_t hits = 0, misses = 0, evicted = 0;
  std::size_t pictures = 0, bytes = 0, mostBytes = 0;
};

class CellCache {
 public:
  explicit CellCache(std::size_t budgetBytes) : budget_(budgetBytes) {}

  // The picture of the call and where it goes, made now if it is not kept. A picture
  // stays valid until the next Trim.
  CellPlace Find(const GlyphCall& call);
  // Drops the least recently used pictures while they take more than the budget.
  void Trim();

  const CellCacheCounts& Counts() const { return counts_; }

 private:
  // Every operation's rounded coordinates, relative to the origin.
  static constexpr std::size_t kMostCoordinates = 64;
  struct Key {
    int glyph = 0;
    std::uint64_t factorBits = 0;
    std::size_t count = 0;
    std::array<std::int16_t, kMostCoordinates> coordinates{};
    bool operator==(const Key& other) const;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };
  struct Entry {
    CellImage image;
    std::uint64_t lastUse = 0;
  };

  // The place of the last call at one of a few positions: a fader paints one cell's
  // glyph again in each of its shades, and the key costs more than finding it.
  struct Recent {
    int glyph = 0;
    double x = 0, y = 0, factor = 0;
    CellPlace place;
    Entry* entry = nullptr;
  };
  static constexpr std::size_t kRecentPlaces = 256;

  static CellImage Rasterise(const GlyphCall& call, const Key& key);
  static std::size_t BytesOf(const Entry& entry) { return entry.image.Bytes() + sizeof(Key) + 64; }

  std::size_t budget_;
  std::unordered_map<Key, Entry, KeyHash> entries_;
  std::array<Recent, kRecentPlaces> recent_{};
  std::uint64_t uses_ = 0;
  CellCacheCounts counts_;
};

}  // namespace vortex
