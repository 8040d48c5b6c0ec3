#include "platform/idle/autostart_entry.h"

#include <cstdio>
#include <stdexcept>

#include "core/home_folder.h"
#include "platform/idle/idle_options.h"

namespace vortex {
namespace {

// An Exec argument with anything but these characters goes in double quotes, where
// `"`, `` ` ``, `$` and `\` take a backslash; the file's own string escaping then
// doubles every backslash.
std::string ExecArgument(const std::string& argument) {
  const bool plain = !argument.empty() && argument.find_first_not_of(
                                              "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                              "0123456789/._+-,:@") == std::string::npos;
  if (plain) return argument;
  std::string quoted = "\"";
  for (const char c : argument) {
    if (c == '\\')
      quoted += R"(\\\\)";
    else if (c == '"' || c == '`' || c == '$')
      quoted += R"(\\)" + std::string(1, c);
    else if (c == '%')
      quoted += "%%";
    else
      quoted += c;
  }
  return quoted + "\"";
}

// Control characters as C escapes, so that the message stays one line.
std::string Printable(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (c == '\n')
      shown += "\\n";
    else if (code < 0x20 || code == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", code);
      shown += escape;
    } else
      shown += c;
  }
  return shown;
}

}  // namespace

std::filesystem::path AutostartEntryFile() {
  std::filesystem::path config = AbsolutePathFromEnvironment("XDG_CONFIG_HOME");
  if (config.empty()) {
    const std::filesystem::path home = HomeFolder();
    if (home.empty()) return {};
    config = home / ".config";
  }
  return config / "autostart" / "vortex-on-idle.desktop";
}

std::string AutostartEntry(const std::filesystem::path& program, const std::string& minutes) {
  // A line break would end the Exec line and start keys of the path's choosing; no
  // value of a desktop entry may hold a control character, quoted or not.
  for (const char c : program.string()) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      throw std::invalid_argument("the path of this program, " + Printable(program.string()) +
                                  ", has a control character in it, which an autostart entry "
                                  "cannot hold: install it where its path has none");
  }
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Vortex when idle\n"
         "Comment=Starts the Vortex screen saver after " +
         MinutesPhrase(minutes) +
         " without input\n"
         "Exec=" +
         ExecArgument(program.string()) + " --on-idle " + minutes +
         "\n"
         "Icon=preferences-desktop-screensaver\n"
         "Terminal=false\n"
         "NoDisplay=true\n"
         "X-GNOME-Autostart-enabled=true\n";
}

}  // namespace vortex
