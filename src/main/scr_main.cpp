// vortex.scr: the screen saver on Windows. The desktop starts it with "/S" to run it,
// "/C" to open the settings dialog and "/P <window>" for the preview, which does nothing.
#include <cstdio>
#include <exception>
#include <string>

#include "core/process.h"
#include "main/embedded_assets.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_platform.h"
#include "startup/scrnsave.h"

namespace {

// The argument string: the command line after the program name, which is quoted when
// its path holds spaces, without the blanks that separate the two.
std::string ArgumentString(const char* commandLine) {
  const char* rest = commandLine;
  if (*rest == '"') {
    ++rest;
    while (*rest != '\0' && *rest != '"') ++rest;
    if (*rest == '"') ++rest;
  } else {
    while (*rest != '\0' && *rest != ' ' && *rest != '\t') ++rest;
  }
  while (*rest == ' ' || *rest == '\t') ++rest;
  return rest;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  vortex::Win32Platform platform;
  vortex::Process process(platform);
  try {
    vortex::Main(process, ArgumentString(GetCommandLineA()), vortex::EmbeddedLoaderArt());
  } catch (const std::exception& failure) {
    // A failure nothing in the run handles: leave the desktop with its cursor.
    vortex::RestoreCursor(platform);
    std::fprintf(stderr, "vortex: %s\n", failure.what());
    platform.EndProcess(1);
  }
  return 0;
}
