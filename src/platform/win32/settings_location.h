// Where vortex.scr keeps its settings file: VortexS.txt in the Windows folder when this
// process can create and replace files there, else the per-user copy that Windows
// keeps for older programs writing to that folder
// (%LOCALAPPDATA%\VirtualStore\<Windows folder without its drive>\VortexS.txt).
#pragma once

#include <filesystem>

namespace vortex {

std::filesystem::path WindowsSettingsFile();

}  // namespace vortex
