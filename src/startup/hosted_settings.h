// The starting values of hosted mode: the settings file the dialog writes, read the
// way a display program takes its X resources before its command line overrides them.
// Only read: a bounded read of a regular file, never a write and never the recovery
// that rewrites a bad file, since a daemon may run several copies at once and the
// file belongs to the dialog.
#pragma once

#include <filesystem>

#include "settings/settings_file.h"

namespace vortex {

// The five fields of `file`. A missing or unreadable file gives the defaults; so does,
// field by field, a Speed, ResolutionFactor or Faders that the rain cannot use in a
// window of another program (no number, a Speed of 0 or less or above 1000000, a
// factor without a display mode). Never throws for what the file holds.
SettingsFields HostedStartingSettings(const std::filesystem::path& file);

}  // namespace vortex
