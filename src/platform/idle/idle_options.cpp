/*
 * Turns the idle commands' arguments into an IdleCommand, with MINUTES checked and converted to
 * milliseconds.
 */
#include "platform/idle/idle_options.h"

#include <cmath>

#include "core/decimal.h"

namespace vortex {
namespace {

// Under half a second every pause in typing would start a run; over a day is a typo.
constexpr double kLeastMinutes = 0.01;
constexpr double kMostMinutes = 1440;

std::uint64_t MinutesToMs(const std::string& text) {
  const std::optional<double> minutes = ParseDecimal(text);
  // Written as a negated range test so that a NaN, which fails every comparison, is refused too.
  if (!minutes || !(*minutes >= kLeastMinutes && *minutes <= kMostMinutes))
    throw std::invalid_argument("MINUTES must be a number from 0.01 to 1440, not \"" + text + "\"");
  // Rounded to the nearest millisecond: 0.5 gives 30000, 0.01 gives 600.
  return static_cast<std::uint64_t>(std::llround(*minutes * 60000));
}

}  // namespace

std::string MinutesPhrase(const std::string& minutes) {
  // Compares the parsed value, so "1" and "1.0" both take the singular; an unparsable text takes
  // the plural.
  return minutes + (ParseDecimal(minutes) == 1.0 ? " minute" : " minutes");
}

bool WantsIdleCommand(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return false;
  const std::string& first = arguments.front();
  return first == "--on-idle" || first == "--on-idle-enable" || first == "--on-idle-disable";
}

IdleCommand ParseIdleCommand(const std::vector<std::string>& arguments) {
  IdleCommand command;
  // Callers check WantsIdleCommand first: at() throws on no arguments, and any first argument
  // other than the two below is taken as --on-idle-disable.
  const std::string& first = arguments.at(0);
  std::size_t most = 1;  // values allowed after the option
  if (first == "--on-idle") {
    if (arguments.size() < 2) throw std::invalid_argument("--on-idle needs MINUTES");
    command.minutes = arguments[1];
  } else if (first == "--on-idle-enable") {
    command.action = IdleAction::Enable;
    command.minutes = arguments.size() > 1 ? arguments[1] : kDefaultIdleMinutes;
  } else {
    command.action = IdleAction::Disable;
    most = 0;
  }
  // For example "--on-idle 5 x" has three arguments, more than most + 1 = 2, and is refused naming
  // "x".
  if (arguments.size() > most + 1)
    throw std::invalid_argument(first + " takes " + (most == 0 ? "nothing" : "one value") +
                                ", not \"" + arguments[most + 1] + "\"");
  if (command.action != IdleAction::Disable) command.ms = MinutesToMs(command.minutes);
  return command;
}

}  // namespace vortex
