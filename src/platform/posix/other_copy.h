// Another running copy of the saver, found among the processes where no lock can be
// had: of the same program file, of the same user (only they may read its
// /proc/PID/exe), running the saver (no argument or /S), on the same display as the
// lock counts displays. Of two copies, the one started later gives way, so two
// copies started together never both end. Linux only.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace vortex {

// The process id of a copy started before this one whose display gives `lockName`
// (LockNameFor its DISPLAY and WAYLAND_DISPLAY); nothing when there is none.
std::optional<pid_t> OlderCopyOnDisplay(const std::string& lockName);

// Whether arguments (NUL-separated, as /proc/PID/cmdline has them after the
// program's name) run the saver: none, or a first one starting "/S" in any case.
bool RunsTheSaver(const std::string& arguments);

}  // namespace vortex
