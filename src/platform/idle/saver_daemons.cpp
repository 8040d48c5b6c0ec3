#include "platform/idle/saver_daemons.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <fstream>

namespace vortex {

std::string RunningSaverDaemon(const std::filesystem::path& proc) {
  // The kernel keeps 15 characters of a command's name.
  constexpr std::array<const char*, 3> kDaemons = {"xscreensaver", "mate-screensaver",
                                                   "xfce4-screensaver"};
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(proc, error)) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    struct stat info {};
    if (stat(entry.path().c_str(), &info) != 0 || info.st_uid != geteuid()) continue;
    std::ifstream file(entry.path() / "comm");
    std::string name;
    if (!std::getline(file, name) || name.empty()) continue;
    for (const char* daemon : kDaemons)
      if (std::string(daemon).substr(0, 15) == name) return daemon;
  }
  return {};
}

}  // namespace vortex
