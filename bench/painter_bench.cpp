// The rain presented at every display frame, its calls painted at once or held back
// by the glyph painter, unpaced, on one core:
//   RainFrames/held:<0|1>/factor:<x 100>/speed:<Speed>: steps a second
// with counters a step: calls and operations counted, calls copied in whole, covered
// (left out) and cut short by a present, operations carried out one by one; and the
// cell pictures at the end, the phases of columns and rows, their kilobytes and their
// hit rate.
#include <benchmark/benchmark.h>

#include "platform/process.h"
#include "platform/headless/headless_platform.h"
#include "rain/rain_engine.h"

namespace vortex {
namespace {

void BM_RainFrames(benchmark::State& state) {
  const bool held = state.range(0) != 0;
  const double factor = static_cast<double>(state.range(1)) / 100;
  const int width = factor == 1 ? 640 : factor == 1.24 ? 800 : 1024;
  const int height = width * 3 / 4;
  HeadlessPlatform platform(width, height);
  platform.FixSeed(1);
  Process process(platform);
  process.Settings[kLoadedMarker] = Variant(100);
  process.Settings[kResolutionFactor] = Variant(factor);
  std::unique_ptr<Window> window = platform.CreateWindow(WindowStyle{}, nullptr);
  window->Move(0, 0, width * kTwipsPerPixel, height * kTwipsPerPixel);
  // A present reads what changed, as a backend does.
  std::uint64_t changed = 0;
  platform.OnPresent([&changed](HeadlessWindow& presented) {
    for (const PixelRect& rect : presented.Surface().Dirty())
      changed += static_cast<std::uint64_t>(rect.Width()) * rect.Height();
    presented.Surface().ClearDirty();
  });
  RainEngine rain(process, window->Surface());
  if (!held) rain.PaintAtOnce();
  rain.Start(SettingsFields{Variant(static_cast<double>(state.range(2))), Variant(1000),
                            Variant(1000), Variant(factor), Variant(5)});
  for (int warm = 0; warm < 200; ++warm) rain.Step();  // the faders run, the cells fill
  const GlyphPainterCounts before = rain.Painter().Counts();
  const CellCacheCounts cellsBefore = rain.Painter().CellCounts();
  const std::uint64_t operationsBefore = platform.DrawOperations();
  for (auto _ : state) rain.Step();

  const auto steps = static_cast<double>(state.iterations());
  const GlyphPainterCounts& after = rain.Painter().Counts();
  const auto perStep = [steps](std::uint64_t count) {
    return benchmark::Counter(static_cast<double>(count) / steps);
  };
  state.counters["ops"] = perStep(platform.DrawOperations() - operationsBefore);
  state.counters["calls"] = perStep(after.calls - before.calls);
  state.counters["copied"] = perStep(after.copied - before.copied);
  state.counters["covered"] = perStep(after.covered - before.covered);
  state.counters["cutShort"] = perStep(after.cutShort - before.cutShort);
  state.counters["drawnOps"] = perStep(after.drawnOperations - before.drawnOperations);
  const CellCacheCounts& cells = rain.Painter().CellCounts();
  state.counters["pictures"] = static_cast<double>(cells.pictures);
  state.counters["columnPhases"] = static_cast<double>(cells.columnPhases);
  state.counters["rowPhases"] = static_cast<double>(cells.rowPhases);
  state.counters["cellKB"] = static_cast<double>(cells.mostBytes) / 1024;
  const auto hits = static_cast<double>(cells.hits - cellsBefore.hits);
  const auto misses = static_cast<double>(cells.misses - cellsBefore.misses);
  state.counters["hitRate"] = hits + misses == 0 ? 0 : hits / (hits + misses);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RainFrames)
    ->ArgsProduct({{0, 1}, {100, 124, 160}, {1, 6, 20}})
    ->ArgNames({"held", "factor", "speed"});

}  // namespace
}  // namespace vortex
