// What `vortex --help` prints: every way to start the program, the ranges of the
// hosted options, where the settings file is and the xscreensaver helper.
#pragma once

#include <filesystem>
#include <string>

namespace vortex {

std::string VortexHelp(const std::filesystem::path& settingsFile);

}  // namespace vortex
