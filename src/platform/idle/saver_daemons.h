// X11 screen-saver daemons that blank the session themselves: where one runs, the
// idle watcher stays out of its way, since two savers would fight over the screen.
#pragma once

#include <filesystem>
#include <string>

namespace vortex {

// The daemon's name when one of this user's processes is xscreensaver,
// mate-screensaver or xfce4-screensaver; else empty. `proc` is /proc, or a stand-in.
std::string RunningSaverDaemon(const std::filesystem::path& proc = "/proc");

}  // namespace vortex
