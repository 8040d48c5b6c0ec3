// The command line of hosted mode, the way xscreensaver and xsecurelock start a
// display program in a window of their own:
//   vortex (-root | -window | -window-id ID) [--speed N] [--resolution 1|1.24|1.6]
//          [--faders 0..6]
// Options take one dash or two. The hack options every xscreensaver program accepts
// (-install, -noinstall, -visual V, -mono, -fps, -no-fps) are taken and ignored.
// Pure: reads no file and no environment of its own.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "settings/settings_file.h"

namespace vortex {

struct HostedOptions {
  std::optional<unsigned long> windowId;  // from -window-id
  // Speed, Spare2, Spare3, ResolutionFactor, Faders, as the settings file holds them.
  SettingsFields settings;
};

// A command line hosted mode refuses. `showUsage` when the option itself is unknown
// or missing, rather than a bad value.
class HostedOptionsError : public std::runtime_error {
 public:
  HostedOptionsError(const std::string& message, bool showUsage)
      : std::runtime_error(message), showUsage_(showUsage) {}
  bool ShowUsage() const { return showUsage_; }

 private:
  bool showUsage_;
};

extern const char* const kHostedUsage;

// Whether the arguments after the program name are hosted-mode options rather than
// the Windows switches (/S, /C, /P or nothing): the first one starts with a dash.
bool WantsHostedMode(const std::vector<std::string>& arguments);

// Parses and checks the arguments after the program name. --speed, --resolution and
// --faders override their fields of `startingValues` (hosted_settings.h), one by one.
HostedOptions ParseHostedOptions(const std::vector<std::string>& arguments,
                                 const SettingsFields& startingValues = DefaultSettings());

// A window id as the hosts write it: hex with 0x (xscreensaver) or decimal
// (xsecurelock), 32 bits at most. Nothing when the text is neither.
std::optional<unsigned long> ParseWindowId(const std::string& text);

// The window to draw into: -window-id, else XSCREENSAVER_WINDOW (pass null when
// unset), else 0, the desktop's (virtual) root.
unsigned long HostedTarget(const HostedOptions& options, const char* xscreensaverWindow);

}  // namespace vortex
