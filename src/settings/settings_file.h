// The settings file: one line of five comma-separated fields ended by CR LF,
//   Speed, Spare2, Spare3, ResolutionFactor, Faders      default "6,1000,1000,1.24,5"
// Readers take the first five fields as variants (number, text or empty) and never
// check them; a file that cannot be read as five fields is silently replaced by the
// default line. Writers replace the file atomically (core/atomic_replace.h), so a
// reader in another process sees either the old line or the new one, never a part.
#pragma once

#include <array>
#include <filesystem>

#include "core/variant.h"
#include "core/atomic_replace.h"

namespace vortex {

using SettingsFields = std::array<Variant, 5>;

// The five fields of the default line, in field order.
SettingsFields DefaultSettings();

// Reads the first five fields from the first 4 KiB of a regular file, without ever
// waiting on what is not one; throws VortexError when the file is missing, not a
// regular file, unreadable or does not start with five fields. No recovery.
SettingsFields ReadSettingsFields(const std::filesystem::path& file);

// The recovery every reader runs: writes the default line and reads it back. When
// that fails too, the defaults are used in memory and the failure goes no further.
SettingsFields RecoverSettings(const std::filesystem::path& file);

// Reads the five fields with the silent recovery. Returns true when the recovery ran.
bool ReadSettings(const std::filesystem::path& file, Variant& speed, Variant& spare2,
                  Variant& spare3, Variant& resolutionFactor, Variant& faders);

// Creates the file (and its folder) or replaces it with the default line.
// Throws FileWriteError naming the file and the reason when it cannot.
void WriteDefaultSettings(const std::filesystem::path& file);

// Writes Speed, two empty fields, ResolutionFactor and Faders as one line; checks
// nothing. Throws FileWriteError naming the file and the reason when it cannot.
void WriteSettings(const std::filesystem::path& file, const Variant& speed,
                   const Variant& resolutionFactor, const Variant& faders);

// The per-user location of the file on this platform: on Linux
// $XDG_CONFIG_HOME/vortex/VortexS.txt, else ~/.config/vortex/VortexS.txt, relative
// values ignored. Empty when there is no home folder: readers then get the defaults
// and writers throw FileWriteError with kNoSettingsPlace, touching nothing.
std::filesystem::path DefaultSettingsFile();
extern const char* const kNoSettingsPlace;

}  // namespace vortex
