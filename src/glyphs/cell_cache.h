// The pictures of glyph cells, rasterised once and copied in after. A call's pixels
// depend only on its glyph, its factor and where its coordinates fall once rounded to
// pixels, relative to its cell; its colours are a palette applied when copying. So a
// picture is kept per glyph, factor and that pattern of rounded coordinates (the cell's
// sub-pixel phase), made when first needed, and the least recently used ones are
// dropped when the pictures take more than the budget.
//
// Working out that pattern for every call costs more than copying the picture, so it
// is found per axis: a column's pixel x-coordinates depend only on its x and the
// factor, a row's only on its y. Each x (and y) the rain uses is remembered with its
// origin and its phase, the rounded offsets of every design offset any glyph uses on
// that axis; a (glyph, column phase, row phase) then leads straight to its picture.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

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
  std::size_t columnPhases = 0, rowPhases = 0;  // of the factor used last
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
    PixelRect box;  // the blanked box, relative to the origin
    std::uint64_t lastUse = 0;
  };

  // One position on one axis: its origin in pixels and its phase (-1: its offsets
  // are too far to keep, and calls there take the long way).
  struct AxisPlace {
    double value = 0;
    int origin = 0;
    int phase = -1;
    bool known = false;
  };
  class Axis {
   public:
    // `offsets`: every design offset a glyph uses on this axis, the blank's first
    // corner first.
    explicit Axis(std::vector<double> offsets) : offsets_(std::move(offsets)) {}
    const AxisPlace& Find(double value, double factor);
    std::size_t PhaseCount() const { return phases_.size(); }

   private:
    static constexpr int kRememberedBits = 9;  // a screen has some dozens
    std::vector<double> offsets_;
    std::map<std::vector<std::int16_t>, int> phases_;
    std::vector<AxisPlace> remembered_ = std::vector<AxisPlace>(std::size_t{1} << kRememberedBits);
  };
  // The pictures of one factor's (glyph, column phase, row phase), in a table of
  // open addressing: none there yet, or a call there cannot be kept (no entry).
  struct Shortcut {
    std::uint64_t key = 0;  // 0: an empty slot
    Entry* entry = nullptr;
  };
  struct Phases {
    std::uint64_t factorBits = 0;
    Axis columns, rows;
    std::vector<Shortcut> shortcuts = std::vector<Shortcut>(kFirstShortcuts);
    std::size_t used = 0;
  };
  static constexpr std::size_t kFirstShortcuts = 1024;

  // The long way: the call's every coordinate rounded, its picture found or made
  // (none: the call cannot be kept). The origin is the blank's first corner.
  Entry* FindByKey(const GlyphCall& call, int originX, int originY);
  Shortcut& SlotOf(std::uint64_t key);
  void Grow();
  static Phases PhasesFor(double factor);
  static CellImage Rasterise(const GlyphCall& call, const Key& key);
  static std::size_t BytesOf(const Entry& entry) { return entry.image.Bytes() + sizeof(Key) + 64; }

  std::size_t budget_;
  std::unordered_map<Key, Entry, KeyHash> entries_;
  std::optional<Phases> phases_;  // of the factor used last
  std::uint64_t uses_ = 0;
  CellCacheCounts counts_;
};

}  // namespace vortex
