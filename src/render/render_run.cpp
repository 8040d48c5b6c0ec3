#include "render/render_run.h"

#include <chrono>
#include <ctime>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "platform/process.h"
#include "glyphs/draw_glyph.h"
#include "platform/display_mode.h"
#include "platform/headless/headless_platform.h"
#include "platform/pace.h"
#include "rain/head_passes.h"
#include "render/image_files.h"
#include "settings/settings_file.h"
#include "forms/blank_form.h"

namespace vortex {
namespace {

constexpr std::pair<int, int> kFallbackSize = {1024, 768};

// Every colour the painter draws in, and the black of the screen: the GIF's palette.
std::vector<Color> PainterColors() {
  std::vector<Color> colors = {Rgb(0, 0, 0), Rgb(2, 0, 0)};
  for (double shade : {10, 2, 9, 8, 7, 6, 5}) {
    const ColorPair pair = ShadeColors(shade);
    colors.push_back(pair.body);
    colors.push_back(pair.highlight);
  }
  return colors;
}

float SecondsSinceMidnight() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<float>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

std::pair<int, int> SizeFor(const RenderOptions& options, double factor) {
  if (options.size) return *options.size;
  return DisplayModeFor(factor).value_or(kFallbackSize);
}

void RenderRain(const RenderOptions& options) {
  const std::filesystem::path file =
      options.settingsFile ? std::filesystem::path(*options.settingsFile) : DefaultSettingsFile();
  // The screen follows the factor in the file. The saver's own file is read (and
  // recovered) as a run reads it; a file the command names must be read as it is,
  // or the render would silently be one of the defaults.
  Variant speed, spare2, spare3, factor, faders;
  if (options.settingsFile) {
    const SettingsFields fields = ReadSettingsFields(file);
    std::tie(speed, spare2, spare3, factor, faders) =
        std::tie(fields[0], fields[1], fields[2], fields[3], fields[4]);
  } else {
    ReadSettings(file, speed, spare2, spare3, factor, faders);
  }
  const double factorNumber = factor.IsText() ? 0.0 : factor.Number();
  if (!speed.IsText() && HeadPasses(speed.Number()) > kMostHeadPasses)
    throw std::runtime_error("the Speed in " + file.string() + " is above " +
                             std::to_string(kMostHeadPasses) +
                             ", the most that vortex-render draws: each step would draw the "
                             "six heads that many times");
  const auto [width, height] = SizeFor(options, factorNumber);

  HeadlessPlatform platform(width, height);
  platform.SetSettingsFile(file);
  platform.SetClock(SecondsSinceMidnight());
  if (options.seed) platform.FixSeed(*options.seed);
  Process process(platform);
  BlankForm saver(process);

  std::optional<GifWriter> gif;
  std::optional<Canvas> shown;  // the picture at the last yield, shown until the next
  std::uint64_t operationsAtYield = 0;
  if (options.gifFile) {
    gif.emplace(*options.gifFile, width, height, PainterColors());
    platform.OnYield([&] {
      const std::uint64_t operations = platform.DrawOperations();
      if (shown) {
        gif->AddFrame(*shown, static_cast<double>(operations - operationsAtYield) *
                                  kSecondsPerDrawOperation);
      }
      shown = saver.View().Surface();
      operationsAtYield = operations;
    });
  }

  saver.Form_Load(*options.steps);

  if (gif) {
    if (shown) gif->AddFrame(*shown, kFrameSeconds);
    gif->Close();
  }
  if (options.pngFile) WritePng(saver.View().Surface(), *options.pngFile);
}

void RenderCells(const RenderOptions& options) {
  const auto [width, height] = SizeFor(options, *options.factor);
  HeadlessPlatform platform(width, height);
  Process process(platform);
  // The painter's settings are given, not loaded: no settings file is touched.
  process.Settings[kLoadedMarker] = Variant(100);
  process.Settings[kResolutionFactor] = Variant(*options.factor);
  Canvas canvas(width, height);
  for (const auto& [glyph, x, y, shade] : options.cells)
    DrawGlyph(process, canvas, Variant(glyph), Variant(x), Variant(y), Variant(shade));
  WritePng(canvas, *options.pngFile);
}

}  // namespace

void RunRender(const RenderOptions& options) {
  if (options.factor)
    RenderCells(options);
  else
    RenderRain(options);
}

}  // namespace vortex
