#include "platform/win32/settings_location.h"

namespace vortex {

// Replaced by the real rule (a write test in the Windows folder) in this file.
std::filesystem::path WindowsSettingsFile() { return "C:\\Windows\\VortexS.txt"; }

}  // namespace vortex
