#include "platform/idle/saver_daemons.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <optional>
#include <vector>

namespace vortex {
namespace {

// The NUL-separated strings of a /proc file (cmdline, environ); nothing when unreadable.
std::optional<std::vector<std::string>> ReadStrings(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::string> strings;
  std::string text;
  while (std::getline(in, text, '\0')) strings.push_back(text);
  if (in.bad()) return std::nullopt;
  return strings;
}

// The display a daemon serves: its -display option (xscreensaver's, and the GTK
// daemons' --display) else its DISPLAY; nothing when neither can be read.
std::optional<std::string> DaemonDisplay(const std::filesystem::path& process) {
  if (const auto arguments = ReadStrings(process / "cmdline"))
    for (std::size_t i = 1; i + 1 < arguments->size(); ++i)
      if ((*arguments)[i] == "-display" || (*arguments)[i] == "--display")
        return (*arguments)[i + 1];
  const auto environment = ReadStrings(process / "environ");
  if (!environment) return std::nullopt;
  for (const std::string& variable : *environment)
    if (variable.rfind("DISPLAY=", 0) == 0) return variable.substr(8);
  return std::string();
}

// "host:N" of "host:N.S", with "unix" as the local host it stands for.
std::string DisplayWithoutScreen(std::string display) {
  const std::size_t colon = display.rfind(':');
  if (colon == std::string::npos) return display;
  const std::size_t point = display.find('.', colon);
  if (point != std::string::npos) display.erase(point);
  if (display.compare(0, colon, "unix") == 0) display.erase(0, colon);
  return display;
}

}  // namespace

bool SameXDisplay(const std::string& left, const std::string& right) {
  return !left.empty() && DisplayWithoutScreen(left) == DisplayWithoutScreen(right);
}

std::string RunningSaverDaemon(const std::string& display, const std::filesystem::path& proc) {
  // The kernel keeps 15 characters of a command's name.
  constexpr std::array<const char*, 3> kDaemons = {"xscreensaver", "mate-screensaver",
                                                   "xfce4-screensaver"};
  // Without an X display no X11 daemon can blank this session.
  if (display.empty()) return {};
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(proc, error)) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    struct stat info {};
    if (stat(entry.path().c_str(), &info) != 0 || info.st_uid != geteuid()) continue;
    std::ifstream file(entry.path() / "comm");
    std::string name;
    if (!std::getline(file, name) || name.empty()) continue;
    for (const char* daemon : kDaemons) {
      if (std::string(daemon).substr(0, 15) != name) continue;
      const std::optional<std::string> served = DaemonDisplay(entry.path());
      if (!served || SameXDisplay(*served, display)) return daemon;
    }
  }
  return {};
}

}  // namespace vortex
