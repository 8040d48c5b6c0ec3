// What presenting cost, for VORTEX_STATS: a backend sums its presenters' counters and
// prints one line a second,
//   vortex: 18.0 steps/s 97.0 presents/s 130.0 puts/s 812345 sent-px/s 201234 changed-px/s 0.0 waits/s
// (value before name; bench/cpu.sh reads the fields by name, so more may be added).
#pragma once

#include <cstdio>

namespace vortex {

struct PresentCounters {
  long long presents = 0;       // calls that had something to show
  long long puts = 0;           // images sent to the display
  long long waits = 0;          // times the display had to finish reading first
  long long pixelsChanged = 0;  // window pixels of the changed rectangles, unmerged
  long long pixelsSent = 0;     // window pixels sent (merging adds some)
  // Pixels a presenter wrote again into a buffer of its own that lacked them (a
  // Wayland buffer back from the compositor), sent nowhere.
  long long pixelsRepaired = 0;

  PresentCounters& operator+=(const PresentCounters& other) {
    presents += other.presents;
    puts += other.puts;
    waits += other.waits;
    pixelsChanged += other.pixelsChanged;
    pixelsSent += other.pixelsSent;
    pixelsRepaired += other.pixelsRepaired;
    return *this;
  }
  friend PresentCounters operator-(PresentCounters a, const PresentCounters& b) {
    a.presents -= b.presents;
    a.puts -= b.puts;
    a.waits -= b.waits;
    a.pixelsChanged -= b.pixelsChanged;
    a.pixelsSent -= b.pixelsSent;
    a.pixelsRepaired -= b.pixelsRepaired;
    return a;
  }
};

// Writes the stats line for `seconds` in which the rain made `steps` steps and the
// presenters did `done` (the difference of two readings of their counters).
inline void PrintPresentStats(std::FILE* out, double seconds, double steps,
                              const PresentCounters& done) {
  if (seconds <= 0) return;
  auto rate = [seconds](long long count) { return static_cast<double>(count) / seconds; };
  std::fprintf(out,
               "vortex: %.1f steps/s %.1f presents/s %.1f puts/s %.0f sent-px/s "
               "%.0f changed-px/s %.1f waits/s %.0f repaired-px/s\n",
               steps / seconds, rate(done.presents), rate(done.puts), rate(done.pixelsSent),
               rate(done.pixelsChanged), rate(done.waits), rate(done.pixelsRepaired));
}

}  // namespace vortex
