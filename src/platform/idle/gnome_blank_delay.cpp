// GNOME's idle delay as GNOME's own gsettings tool reads it: dconf answers no reads
// over D-Bus (its clients read its database file themselves), and GSettings alone also
// applies the schema's default, the distribution's overrides and the administrator's
// locks. The tool runs once, as a child, so that the watcher carries none of GLib: not
// its libraries' memory, nor the threads GSettings leaves running (which could take
// the SIGCHLD of a run's end).
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/idle/gnome_idle.h"
#include "platform/posix/command_output.h"

namespace vortex {

namespace {

// gsettings answers within milliseconds; one that hangs holds the watcher's start back
// no longer than this.
constexpr int kGsettingsMs = 3000;

// The key's value as gsettings prints a GVariant: "uint32 300".
std::optional<std::uint32_t> ParseUint32(const std::string& printed) {
  constexpr std::string_view kType = "uint32 ";
  const std::string_view text(printed);
  if (text.substr(0, kType.size()) != kType) return std::nullopt;
  std::uint32_t value = 0;
  const char* const end = text.data() + text.size();
  const auto parsed = std::from_chars(text.data() + kType.size(), end, value);
  const std::string_view rest(parsed.ptr, static_cast<std::size_t>(end - parsed.ptr));
  if (parsed.ec != std::errc() || rest.find_first_not_of(" \n") != std::string_view::npos)
    return std::nullopt;
  return value;
}

}  // namespace

std::optional<double> GnomeBlankDelaySeconds() {
  // Nothing when the tool, the schema or the key is missing.
  const std::optional<std::string> printed =
      CommandOutput({"gsettings", "get", "org.gnome.desktop.session", "idle-delay"}, kGsettingsMs);
  if (!printed) return std::nullopt;
  const std::optional<std::uint32_t> seconds = ParseUint32(*printed);
  // Zero: GNOME never blanks.
  if (!seconds || *seconds == 0) return std::nullopt;
  return static_cast<double>(*seconds);
}

}  // namespace vortex
