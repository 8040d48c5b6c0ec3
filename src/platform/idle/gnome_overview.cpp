#include "platform/idle/gnome_overview.h"

#include <cstdint>

namespace vortex {
namespace {

// A shell that does not answer in this time is left alone: a stuck shell must not hold
// the watcher up.
constexpr std::uint64_t kCallTimeoutUs = 2'000'000;

}  // namespace

void LeaveGnomeOverview(sd_bus* bus) {
  sd_bus_message* call = nullptr;
  sd_bus_message* reply = nullptr;
  // The bus is not to start anything else that answers to the shell's name.
  if (sd_bus_message_new_method_call(bus, &call, "org.gnome.Shell", "/org/gnome/Shell",
                                     "org.freedesktop.DBus.Properties", "Set") >= 0 &&
      sd_bus_message_set_auto_start(call, 0) >= 0 &&
      sd_bus_message_append(call, "ssv", "org.gnome.Shell", "OverviewActive", "b", 0) >= 0)
    sd_bus_call(bus, call, kCallTimeoutUs, nullptr, &reply);
  sd_bus_message_unref(reply);
  sd_bus_message_unref(call);
}

}  // namespace vortex
