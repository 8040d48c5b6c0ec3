// vortex: the screen saver on a Linux desktop. "/S" (or nothing) runs the saver,
// "/C" opens the settings dialog, "/P" does nothing.
#include <cstdio>
#include <exception>
#include <string>

#include "core/process.h"
#include "main/embedded_assets.h"
#include "platform/sdl/sdl_platform.h"
#include "startup/scrnsave.h"

int main(int argc, char** argv) {
  // The argument string, as the desktop hands it to a Windows saver.
  std::string arguments;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) arguments += ' ';
    arguments += argv[i];
  }
  vortex::SdlPlatform platform;
  vortex::Process process(platform);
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
