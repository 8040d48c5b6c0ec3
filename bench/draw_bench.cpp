// Throughput of the painter and of the rain, unpaced, on one core.
//   DrawGlyph/<glyph>/<factor x 100>: cells a second for one glyph at one factor
//   RainStep: steps a second with the default settings
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "platform/process.h"
#include "glyphs/draw_glyph.h"
#include "platform/headless/headless_platform.h"
#include "rain/rain_engine.h"

namespace vortex {
namespace {

void BM_DrawGlyph(benchmark::State& state) {
  HeadlessPlatform platform(1024, 768);
  Process process(platform);
  process.Settings[kLoadedMarker] = Variant(100);
  process.Settings[kResolutionFactor] = Variant(static_cast<double>(state.range(1)) / 100);
  Canvas canvas(1024, 768);
  const Variant glyph(static_cast<double>(state.range(0)));
  const Variant shade(2);
  int column = 0, row = 0;
  for (auto _ : state) {
    // Walk the cells of the screen as the rain does, so the canvas is not one hot cell.
    DrawGlyph(process, canvas, glyph, Variant(13 * column), Variant(13 * row), shade);
    if (++column == 49) column = 0, row = (row + 1) % 36;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawGlyph)
    ->ArgsProduct({benchmark::CreateDenseRange(1, 22, 1), {100, 124, 160}})
    ->ArgNames({"glyph", "factor"});

void BM_RainStep(benchmark::State& state) {
  const auto file = std::filesystem::temp_directory_path() / "vortex-bench-settings.txt";
  std::ofstream(file, std::ios::binary) << "6,1000,1000,1.24,5\r\n";
  HeadlessPlatform platform(800, 600);
  platform.SetSettingsFile(file);
  platform.FixSeed(1);
  Process process(platform);
  Canvas canvas(800, 600);
  RainEngine engine(process, canvas);
  engine.GoScr(0);
  for (auto _ : state) engine.Step();
  state.SetItemsProcessed(state.iterations());
  std::filesystem::remove(file);
}
BENCHMARK(BM_RainStep);

}  // namespace
}  // namespace vortex
