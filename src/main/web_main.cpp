// The web page's module: one instance per run, as a process is on the desktop. The
// page passes one of
//   preview              the rain in the page's canvas, as a host's preview window
//                        shows it: no loader, input ignored, settings only read
//   /S                   a run: the loader, then the rain; input ends it
//   frame SEED STEPS     the frame vortex-render --seed SEED --steps STEPS writes,
//                        drawn unpaced and shown unscaled
// The settings file is the page's, in the module's memory file system.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "canvas/assets/embedded_assets.h"
#include "core/decimal.h"
#include "forms/blank_form.h"
#include "forms/hosted_rain.h"
#include "platform/display_mode.h"
#include "platform/headless/headless_platform.h"
#include "platform/process.h"
#include "platform/web/web_platform.h"
#include "startup/hosted_settings.h"
#include "startup/scrnsave.h"

namespace {

// The picture vortex-render draws for the same settings, seed and steps.
void ShowFrame(const std::filesystem::path& settingsFile, double seed, long steps) {
  vortex::Variant speed, spare2, spare3, factor, faders;
  vortex::ReadSettings(settingsFile, speed, spare2, spare3, factor, faders);
  const auto [width, height] = vortex::DisplayModeFor(factor.IsNumber() ? factor.Number() : 0.0)
                                   .value_or(std::pair{1024, 768});
  vortex::HeadlessPlatform platform(width, height);
  platform.SetSettingsFile(settingsFile);
  platform.FixSeed(seed);
  vortex::Process process(platform);
  vortex::BlankForm saver(process);
  saver.Form_Load(steps);
  vortex::WebPlatform::ShowPicture(saver.View().Surface());
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  vortex::WebPlatform platform;
  vortex::Process process(platform);
  try {
    if (arguments.size() == 3 && arguments[0] == "frame") {
      // The page writes the seed as a JavaScript number does, which is a decimal.
      const std::optional<double> seed = vortex::ParseDecimal(arguments[1]);
      if (!seed) throw vortex::VortexError("the seed \"" + arguments[1] + "\" is not a number");
      ShowFrame(platform.SettingsFile(), *seed, std::stol(arguments[2]));
      return 0;
    }
    if (!arguments.empty() && arguments[0] == "preview") {
      vortex::HostedRain rain(process, 0, vortex::HostedStartingSettings(platform.SettingsFile()));
      rain.Run();
    }
    vortex::Main(process, "/S", vortex::EmbeddedLoaderArt());
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "vortex: %s\n", failure.what());
    platform.EndProcess(1);
  }
  return 0;
}
