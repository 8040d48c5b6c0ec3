// What another program prints, for the settings only that program can tell (GNOME's,
// through its gsettings tool), so that its libraries never load into this process.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vortex {

// The standard output of `argv` (argv[0] looked up on PATH) when it exits with status
// 0 within `timeoutMs`; nothing when it cannot start, fails, or is still running then
// (it is killed). It reads nothing and its errors go to /dev/null.
std::optional<std::string> CommandOutput(const std::vector<std::string>& argv, int timeoutMs);

}  // namespace vortex
