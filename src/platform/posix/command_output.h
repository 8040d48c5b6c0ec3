// What another program prints, for the settings only that program can tell (GNOME's,
// through its gsettings tool), so that its libraries never load into this process.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vortex {

// Beyond this much output a program is taken as broken, so that one printing without
// end costs neither memory nor the deadline.
inline constexpr std::size_t kCommandOutputMost = 1 << 20;

// The standard output of `argv` (argv[0] looked up on PATH) when it exits with status
// 0 within `timeoutMs` and prints at most `mostBytes`; nothing when it cannot start,
// fails, prints more, or is still running then (it is killed). It reads nothing and
// its errors go to /dev/null.
std::optional<std::string> CommandOutput(const std::vector<std::string>& argv, int timeoutMs,
                                         std::size_t mostBytes = kCommandOutputMost);

}  // namespace vortex
