#include "startup/hosted_settings.h"

#include <cmath>
#include <exception>

#include "platform/display_mode.h"
#include "rain/head_passes.h"

namespace vortex {
namespace {

bool FiniteNumber(const Variant& value) {
  return value.IsNumber() && std::isfinite(value.Number());
}

// The rain holds Faders to 0-6 itself and reads an empty one as 0, as in a run; a bad
// Speed (one the options refuse too) or factor it cannot fix.
bool Usable(size_t field, const Variant& value) {
  switch (field) {
    case 0:
      return FiniteNumber(value) && value.Number() > 0 &&
             HeadPasses(value.Number()) <= kMostHeadPasses;
    case 3: return FiniteNumber(value) && DisplayModeFor(value.Number()).has_value();
    case 4: return value.IsEmpty() || FiniteNumber(value);
    default: return true;  // Spare2 and Spare3 are only carried
  }
}

}  // namespace

SettingsFields HostedStartingSettings(const std::filesystem::path& file) {
  const SettingsFields defaults = DefaultSettings();
  SettingsFields fields;
  try {
    fields = ReadSettingsFields(file);
  } catch (const std::exception&) {
    return defaults;
  }
  for (size_t i = 0; i < fields.size(); ++i)
    if (!Usable(i, fields[i])) fields[i] = defaults[i];
  return fields;
}

}  // namespace vortex
