// Opening the session's Wayland display and binding its globals: shared by the run
// platform and the idle watcher, which each keep their own connection.
#pragma once

#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace vortex {

// The session's display (WAYLAND_DISPLAY, else wayland-0); null with `error` set to
// one line saying which display could not be reached and why.
wl_display* ConnectWaylandDisplay(std::string& error);

// Binds a global at the version offered, but never above the one this client speaks.
template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface,
        std::uint32_t offered, std::uint32_t wanted) {
  return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

}  // namespace vortex
