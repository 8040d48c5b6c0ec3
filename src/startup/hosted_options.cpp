#include "startup/hosted_options.h"

#include <charconv>
#include <cmath>

#include "core/decimal.h"
#include "platform/display_mode.h"
#include "rain/head_passes.h"

namespace vortex {

const char* const kHostedUsage =
    "usage: vortex (-root | -window | -window-id ID) [--speed N] "
    "[--resolution 1|1.24|1.6] [--faders 0..6]\n"
    "       vortex [/S | /C | /P]\n"
    "       vortex --xscreensaver-add | --xscreensaver-remove\n"
    "       vortex --help | --version\n";

namespace {

// "--speed" and "-speed" are the same option.
std::string OneDash(const std::string& option) {
  return option.rfind("--", 0) == 0 ? option.substr(1) : option;
}

// Text from the command line or the environment in quotes, its control characters
// written as \xNN: a refusal stays one line in the daemon's log whatever was given.
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      quoted += c;
      continue;
    }
    static const char kHex[] = "0123456789abcdef";
    quoted += {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
  }
  return quoted + '"';
}

// The number in `text` when `valid` takes it, else a refusal that says what the
// option needs.
double CheckedNumber(const std::string& option, const std::string& text, const std::string& needs,
                     bool (*valid)(double)) {
  const auto number = ParseDecimal(text);
  if (!number || !valid(*number))
    throw HostedOptionsError(option + " needs " + needs + ", not " + Quoted(text), false);
  return *number;
}

bool SpeedValue(double number) {
  return std::isfinite(number) && number > 0 && HeadPasses(number) <= kMostHeadPasses;
}

// The factors that have a display mode are the ones the rain is laid out for.
bool Factor(double number) { return DisplayModeFor(number).has_value(); }

bool FaderCount(double number) {
  return number == std::floor(number) && number >= 0 && number <= 6;
}

}  // namespace

bool WantsHostedMode(const std::vector<std::string>& arguments) {
  return !arguments.empty() && arguments.front().rfind('-', 0) == 0;
}

std::optional<unsigned long> ParseWindowId(const std::string& text) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* first = text.data() + (hex ? 2 : 0);
  const char* last = text.data() + text.size();
  unsigned long id = 0;
  // from_chars takes no sign, no blanks and no prefix, so all of the rest must be digits.
  const auto [end, error] = std::from_chars(first, last, id, hex ? 16 : 10);
  if (first == last || error != std::errc() || end != last) return std::nullopt;
  // X ids are 32 bits: a longer one would be cut to some other window.
  if (id > 0xFFFFFFFFul) return std::nullopt;
  return id;
}

HostedOptions ParseHostedOptions(const std::vector<std::string>& arguments,
                                 const SettingsFields& startingValues) {
  HostedOptions options;
  options.settings = startingValues;
  bool target = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& given = arguments[i];
    const std::string option = OneDash(given);
    auto value = [&]() -> const std::string& {
      if (i + 1 >= arguments.size()) throw HostedOptionsError(given + " needs a value", true);
      return arguments[++i];
    };
    if (option == "-root" || option == "-window") {
      target = true;
    } else if (option == "-window-id") {
      const std::string& text = value();
      options.windowId = ParseWindowId(text);
      if (!options.windowId)
        throw HostedOptionsError(
            given + " needs a window id (0x... or decimal, 32 bits), not " + Quoted(text), false);
      target = true;
    } else if (option == "-speed") {
      options.settings[0] = Variant(CheckedNumber(
          given, value(), "a number above 0 and at most " + std::to_string(kMostHeadPasses),
          SpeedValue));
    } else if (option == "-resolution") {
      options.settings[3] = Variant(CheckedNumber(given, value(), "1, 1.24 or 1.6", Factor));
    } else if (option == "-faders") {
      options.settings[4] =
          Variant(CheckedNumber(given, value(), "a whole number from 0 to 6", FaderCount));
    } else if (option == "-visual") {
      value();
    } else if (option != "-install" && option != "-noinstall" && option != "-mono" &&
               option != "-fps" && option != "-no-fps") {
      throw HostedOptionsError("unknown option " + Quoted(given), true);
    }
  }
  if (!target)
    throw HostedOptionsError("no window to draw into: give -root, -window or -window-id", true);
  return options;
}

unsigned long HostedTarget(const HostedOptions& options, const char* xscreensaverWindow) {
  if (options.windowId) return *options.windowId;
  // An empty value is how a shell leaves a variable unset.
  if (!xscreensaverWindow || !*xscreensaverWindow) return 0;
  const auto id = ParseWindowId(xscreensaverWindow);
  if (!id)
    throw HostedOptionsError("XSCREENSAVER_WINDOW is no window id: " + Quoted(xscreensaverWindow),
                             false);
  return *id;
}

}  // namespace vortex
