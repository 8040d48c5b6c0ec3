// The XDG autostart entry that starts the idle watcher at login, honoured by GNOME,
// KDE, Xfce, MATE and Cinnamon.
#pragma once

#include <filesystem>
#include <string>

namespace vortex {

// $XDG_CONFIG_HOME/autostart/vortex-on-idle.desktop, else under ~/.config; empty
// when the user has no home folder.
std::filesystem::path AutostartEntryFile();

// The entry's text: `program --on-idle MINUTES`, the program's path quoted as the
// desktop files want it where a space or a special character needs it. Throws
// std::invalid_argument, in one line, when the path holds a control character (a
// line break): no desktop entry value can.
std::string AutostartEntry(const std::filesystem::path& program, const std::string& minutes);

}  // namespace vortex
