// vortex --xscreensaver-add and --xscreensaver-remove: Vortex in or out of the list
// of display programs in the user's ~/.xscreensaver, which xscreensaver-settings
// shows and the daemon rereads when the file changes. A missing file starts from
// the list of xscreensaver's own app-defaults, so that no other program goes
// missing. The file is replaced atomically (core/atomic_replace.h): its mode
// stays, and a failed write leaves it as it was.
#pragma once

#include <filesystem>
#include <string>

namespace vortex {

// The entry added: xscreensaver runs it from its own folder of display programs or
// from PATH.
constexpr const char* kXscreensaverCommand = "vortex --root";

// The file xscreensaver reads: ~/.xscreensaver where "~" is HOME, as xscreensaver
// takes it (not the password database). Throws VortexError when HOME is unset, empty
// or relative: xscreensaver then reads no file that vortex could edit.
std::filesystem::path XscreensaverUserFile();

// Each returns the one line that tells the user what was done (or that nothing
// needed doing). Throws VortexError naming the file and the reason when a file
// cannot be read, written or edited safely; nothing is changed then. A file that
// changes while it is edited (xscreensaver-settings saving) is read again and the
// edit made again on what it holds now.
std::string AddToXscreensaver(const std::filesystem::path& userFile,
                              const std::filesystem::path& appDefaults);
std::string RemoveFromXscreensaver(const std::filesystem::path& userFile,
                                   const std::filesystem::path& appDefaults);

}  // namespace vortex
