/*
 * Opens the session's Wayland connection and turns a failure into a one-line message.
 */
#include "platform/wayland/wayland_connection.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vortex {

wl_display* ConnectWaylandDisplay(std::string& error) {
  // This name is read only for the message. wl_display_connect(nullptr) reads WAYLAND_DISPLAY
  // itself.
  const char* name = std::getenv("WAYLAND_DISPLAY");
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr)
    error = std::string("cannot connect to the Wayland display ") +
            (name != nullptr && *name != '\0' ? name : "wayland-0") + ": " + std::strerror(errno);
  return display;
}

}  // namespace vortex
