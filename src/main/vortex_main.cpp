// vortex: the screen saver on a Linux desktop. "/S" (or nothing) runs the saver,
// "/C" opens the settings dialog, "/P" does nothing; -root, -window or -window-id
// draw the rain into a window a screen-saver daemon gives (hosted mode);
// --xscreensaver-add and --xscreensaver-remove edit the list of ~/.xscreensaver;
// --on-idle MINUTES watches the session and starts a run when it is idle.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/process.h"
#include "canvas/assets/embedded_assets.h"
#include "platform/idle/idle_command.h"
#include "platform/idle/idle_options.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/wayland/wayland_platform.h"
#include "core/atomic_replace.h"
#include "settings/settings_file.h"
#include "startup/command_help.h"
#include "startup/hosted_options.h"
#include "startup/hosted_settings.h"
#include "startup/scrnsave.h"
#include "startup/xscreensaver_helper.h"
#include "forms/hosted_rain.h"

namespace {

// Where Debian's xscreensaver keeps its defaults, the list of programs among them.
constexpr const char* kXscreensaverAppDefaults = "/etc/X11/app-defaults/XScreenSaver";

int EditXscreensaverList(bool add) {
  try {
    const std::filesystem::path file = vortex::XscreensaverUserFile();
    // Refused before anything is read: the answer must not depend on the file.
    vortex::RefuseRootInOthersFolder(file);
    std::puts((add ? vortex::AddToXscreensaver(file, kXscreensaverAppDefaults)
                   : vortex::RemoveFromXscreensaver(file, kXscreensaverAppDefaults))
                  .c_str());
    return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "vortex: %s\n", failure.what());
    return 1;
  }
}

// Hosted mode leaves the cursor alone: the daemon owns it.
int RunHosted(vortex::Process& process, const std::vector<std::string>& arguments) {
  try {
    // The dialog's settings are the starting values; the options override them.
    const vortex::HostedOptions options = vortex::ParseHostedOptions(
        arguments, vortex::HostedStartingSettings(process.platform.SettingsFile()));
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

// Whether this build has the Wayland backend: without libwayland-client, vortex runs
// on X displays only, Xwayland's on a Wayland session.
constexpr bool kWaylandBuilt = VORTEX_WAYLAND;

std::unique_ptr<vortex::PosixPlatform> WaylandBackend() {
  if constexpr (kWaylandBuilt)
    return std::make_unique<vortex::WaylandPlatform>(vortex::DefaultSettingsFile());
  std::fputs(
      "vortex: this vortex was built without Wayland: it runs on an X display only "
      "(Xwayland's on a Wayland session)\n",
      stderr);
  return nullptr;
}

bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// Wayland on a Wayland session (its X display, when there is one, in a build without
// Wayland), else X11; VORTEX_BACKEND=x11|wayland chooses instead.
// Hosted mode draws into a daemon's X window: X11 always. Null, with a line said, when
// there is nothing to run on.
std::unique_ptr<vortex::PosixPlatform> ChooseBackend(bool hosted) {
  const char* forced = std::getenv("VORTEX_BACKEND");
  if (forced != nullptr && *forced != '\0' && std::strcmp(forced, "x11") != 0 &&
      std::strcmp(forced, "wayland") != 0) {
    std::fprintf(stderr, "vortex: VORTEX_BACKEND is \"%s\": it must be x11 or wayland\n", forced);
    return nullptr;
  }
  if (hosted) {
    if (!Set("DISPLAY") && Set("WAYLAND_DISPLAY")) {
      std::fputs(
          "vortex: -root and -window-id draw into X11 windows, and this Wayland "
          "session has no X display\n",
          stderr);
      return nullptr;
    }
    return std::make_unique<vortex::SdlPlatform>(vortex::DefaultSettingsFile());
  }
  const bool wayland = forced != nullptr && *forced != '\0'
                           ? std::strcmp(forced, "wayland") == 0
                           : Set("WAYLAND_DISPLAY") && (kWaylandBuilt || !Set("DISPLAY"));
  if (wayland) return WaylandBackend();
  return std::make_unique<vortex::SdlPlatform>(vortex::DefaultSettingsFile());
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> argumentList(argv + 1, argv + argc);
  // The idle watcher lives for the session: it opens no toolkit and no run platform.
  if (vortex::WantsIdleCommand(argumentList)) return vortex::RunIdleCommand(argumentList);
  const bool hosted = vortex::WantsHostedMode(argumentList);
  const std::unique_ptr<vortex::PosixPlatform> backend = ChooseBackend(hosted);
  if (!backend) return 1;
  vortex::PosixPlatform& platform = *backend;
  vortex::Process process(platform);
  const std::string first = argumentList.empty() ? "" : argumentList.front();
  const bool alone = first == "--help" || first == "-help" || first == "-h" ||
                     first == "--version" || first == "-version" || first == "--xscreensaver-add" ||
                     first == "--xscreensaver-remove";
  if (alone && argumentList.size() > 1) {
    std::fprintf(stderr, "vortex: %s takes no further arguments, not \"%s\"\n", first.c_str(),
                 argumentList[1].c_str());
    std::fputs(vortex::kHostedUsage, stderr);
    return 1;
  }
  if (first == "--help" || first == "-help" || first == "-h") {
    std::fputs(vortex::VortexHelp(platform.SettingsFile()).c_str(), stdout);
    return 0;
  }
  if (first == "--version" || first == "-version") {
    std::puts("vortex " VORTEX_VERSION);
    return 0;
  }
  if (first == "--xscreensaver-add" || first == "--xscreensaver-remove")
    return EditXscreensaverList(first == "--xscreensaver-add");
  if (hosted) return RunHosted(process, argumentList);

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
