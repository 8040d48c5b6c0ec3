// vortex --xscreensaver-add and --xscreensaver-remove: Vortex in or out of the list
// of display programs in the user's ~/.xscreensaver, which xscreensaver-settings
// shows and the daemon rereads when the file changes. A missing file starts from
// the list of xscreensaver's own app-defaults, so that no other program goes
// missing. The file is replaced atomically (settings/atomic_replace.h): its mode
// stays, and a failed write leaves it as it was.
#pragma once

#include <filesystem>
#include <string>

namespace vortex {

// The entry added: xscreensaver runs it from its own folder of display programs or
// from PATH.
constexpr const char* kXscreensaverCommand = "vortex --root";

// Each returns the one line that tells the user what was done (or that nothing
// needed doing). Throws VortexError naming the file and the reason when a file
// cannot be read or written; nothing is changed then.
std::string AddToXscreensaver(const std::filesystem::path& userFile,
                              const std::filesystem::path& appDefaults);
std::string RemoveFromXscreensaver(const std::filesystem::path& userFile);

}  // namespace vortex
