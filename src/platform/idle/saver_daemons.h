// X11 screen-saver daemons that blank the session themselves: where one runs, the
// idle watcher stays out of its way, since two savers would fight over the screen.
#pragma once

#include <filesystem>
#include <string>

namespace vortex {

// The daemon's name when one of this user's processes is xscreensaver,
// mate-screensaver or xfce4-screensaver on the X display `display` (as DISPLAY names
// it); else empty. A daemon on another display serves another session; one whose
// display cannot be read counts. `proc` is /proc, or a stand-in.
std::string RunningSaverDaemon(const std::string& display,
                               const std::filesystem::path& proc = "/proc");

// Whether two DISPLAY values name the same X display: the screen after the point is
// left out, and "unix:N" is ":N".
bool SameXDisplay(const std::string& left, const std::string& right);

}  // namespace vortex
