// The idle watcher's command line:
//   vortex --on-idle MINUTES           watch this session; a run after MINUTES without input
//   vortex --on-idle-enable [MINUTES]  the same at every login (XDG autostart), and now
//   vortex --on-idle-disable           neither any more
// MINUTES is a decimal number, fractions allowed (0.5 is 30 seconds). Pure: reads no
// file and no environment.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace vortex {

enum class IdleAction { Watch, Enable, Disable };

struct IdleCommand {
  IdleAction action = IdleAction::Watch;
  std::string minutes;   // as given, for the autostart entry and the messages
  std::uint64_t ms = 0;  // the same in milliseconds
};

// What --on-idle-enable uses when no MINUTES is given: shorter than the 5 minutes
// after which GNOME, KDE and Xfce blank or lock by default.
inline constexpr char kDefaultIdleMinutes[] = "3";

// Whether the first argument asks for the watcher or its autostart entry.
bool WantsIdleCommand(const std::vector<std::string>& arguments);

// "1 minute", "0.5 minutes", "3 minutes": MINUTES as given, with the word that fits it.
std::string MinutesPhrase(const std::string& minutes);

// Throws std::invalid_argument with one line that says what is wrong.
IdleCommand ParseIdleCommand(const std::vector<std::string>& arguments);

}  // namespace vortex
