// vortex: the screen saver on a Linux desktop. "/S" (or nothing) runs the saver,
// "/C" opens the settings dialog, "/P" does nothing; -root, -window or -window-id
// draw the rain into a window a screen-saver daemon gives (hosted mode).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "core/process.h"
#include "main/embedded_assets.h"
#include "platform/sdl/sdl_platform.h"
#include "startup/hosted_options.h"
#include "startup/scrnsave.h"
#include "windows/hosted_rain.h"

namespace {

// Hosted mode leaves the cursor alone: the daemon owns it.
int RunHosted(vortex::Process& process, const std::vector<std::string>& arguments) {
  try {
    const vortex::HostedOptions options = vortex::ParseHostedOptions(arguments);
    const unsigned long window = vortex::HostedTarget(options, std::getenv("XSCREENSAVER_WINDOW"));
    vortex::HostedRain rain(process, window, options.settings);
    rain.Run();
  } catch (const vortex::HostedOptionsError& refused) {
    std::fprintf(stderr, "vortex: %s\n", refused.what());
    if (refused.ShowUsage()) std::fputs(vortex::kHostedUsage, stderr);
    return 1;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "vortex: %s\n", failure.what());
    process.platform.EndProcess(1);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> argumentList(argv + 1, argv + argc);
  vortex::SdlPlatform platform;
  vortex::Process process(platform);
  if (vortex::WantsHostedMode(argumentList)) return RunHosted(process, argumentList);

  // The argument string, as the desktop hands it to a Windows saver.
  std::string arguments;
  for (size_t i = 0; i < argumentList.size(); ++i) {
    if (i > 0) arguments += ' ';
    arguments += argumentList[i];
  }
  try {
    vortex::Main(process, arguments, vortex::EmbeddedLoaderArt());
  } catch (const std::exception& failure) {
    // A failure nothing in the run handles: leave the desktop with its cursor.
    vortex::RestoreCursor(platform);
    std::fprintf(stderr, "vortex: %s\n", failure.what());
    platform.EndProcess(1);
  }
  return 0;
}
