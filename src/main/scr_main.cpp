// vortex.scr: the screen saver on Windows. The desktop starts it with "/S" to run it,
// "/C" to open the settings dialog and "/P <window>" for the preview, which does nothing.
// The Control Panel passes the window the dialog belongs to ("/c:4711" or "/c 4711");
// Explorer's Configure starts it with no argument at all, which opens the dialog too.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/process.h"
#include "canvas/assets/embedded_assets.h"
#include "platform/win32/open_dialog.h"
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

// The window named after "/c" (":" or blanks between), in decimal or as 0x and hex
// digits; 0 when there is none or it is no window.
std::uintptr_t DialogOwnerIn(const std::string& arguments) {
  const size_t switchAt = arguments.find_first_not_of(' ');
  size_t at = arguments.find_first_not_of(" :", switchAt + 2);
  if (at == std::string::npos) return 0;
  int base = 10;
  if (arguments.compare(at, 2, "0x") == 0 || arguments.compare(at, 2, "0X") == 0) {
    base = 16;
    at += 2;
  }
  const char* digits = arguments.c_str() + at;
  char* end = nullptr;
  const unsigned long long number = std::strtoull(digits, &end, base);
  if (end == digits || (*end != '\0' && *end != ' ')) return 0;
  const auto owner = static_cast<std::uintptr_t>(number);
  return IsWindow(reinterpret_cast<HWND>(owner)) ? owner : 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  vortex::Win32Platform platform;
  vortex::Process process(platform);
  std::string arguments = ArgumentString(GetCommandLineA());
  if (arguments.find_first_not_of(' ') == std::string::npos) arguments = "/C";
  if (vortex::ModeFor(arguments) == vortex::Mode::Configure) {
    if (!vortex::ClaimSetupDialog()) return 0;
    platform.SetDialogOwner(DialogOwnerIn(arguments));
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
