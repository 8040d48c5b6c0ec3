// Hosted mode's command line and XSCREENSAVER_WINDOW from any bytes, split at NUL:
// the first piece is the variable (empty: unset), the rest the arguments. Either a
// refusal of one printable line, or options and a window that are all in range.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/display_mode.h"
#include "rain/head_passes.h"
#include "startup/hosted_options.h"

namespace {

void Fault(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

void CheckRefusal(const vortex::HostedOptionsError& refused) {
  const std::string message = refused.what();
  if (message.empty()) Fault("a refusal without words");
  for (const char c : message)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) Fault("a refusal of more than one line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> pieces(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\0')
      pieces.emplace_back();
    else
      pieces.back() += static_cast<char>(data[i]);
  }
  const std::string environment = pieces.front();
  const std::vector<std::string> arguments(pieces.begin() + 1, pieces.end());
  if (!vortex::WantsHostedMode(arguments)) return 0;
  try {
    const vortex::HostedOptions options = vortex::ParseHostedOptions(arguments);
    const unsigned long window =
        vortex::HostedTarget(options, environment.empty() ? nullptr : environment.c_str());
    const auto& settings = options.settings;
    const double speed = settings[0].Number();
    const double faders = settings[4].Number();
    if (window > 0xFFFFFFFFul) Fault("a window id of more than 32 bits");
    if (!(speed > 0) || vortex::HeadPasses(speed) > vortex::kMostHeadPasses)
      Fault("a Speed out of range");
    if (!vortex::DisplayModeFor(settings[3].Number())) Fault("a factor without a display mode");
    if (faders != std::floor(faders) || faders < 0 || faders > 6) Fault("Faders out of range");
  } catch (const vortex::HostedOptionsError& refused) {
    CheckRefusal(refused);
  }
  return 0;
}
