#include "platform/idle/idle_sources.h"

#include "core/decimal.h"
#include "platform/idle/gnome_idle.h"
#include "platform/idle/idle_options.h"
#include "platform/idle/kde_inhibitions.h"
#include "platform/idle/wayland_idle.h"
#include "platform/idle/x11_idle.h"

namespace vortex {

const char* const kNoIdleSource =
    "this session offers no way to learn of idleness: no ext-idle-notify-v1 or "
    "org_kde_kwin_idle on its Wayland display, no org.gnome.Mutter.IdleMonitor on its "
    "session bus, no X display with an IDLETIME counter";

std::unique_ptr<IdleSource> ConnectIdleSource(std::uint64_t ms, std::string& note) {
  // KWin's idle protocols and the X server do not know KDE's inhibitions.
  if (auto wayland = ConnectWaylandIdle()) return WithKdeInhibitions(std::move(wayland));
  if (auto gnome = ConnectGnomeIdle()) {
    const std::optional<double> blank = GnomeBlankDelaySeconds();
    if (blank && *blank * 1000 <= static_cast<double>(ms))
      note = "GNOME blanks the screen after " + MinutesPhrase(FormatDecimal(*blank / 60)) +
             " without input, before Vortex would start: choose fewer minutes, or a "
             "longer Screen Blank delay in GNOME's Settings (Power)";
    return gnome;
  }
  return WithKdeInhibitions(ConnectX11Idle());
}

}  // namespace vortex
