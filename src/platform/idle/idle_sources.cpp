#include "platform/idle/idle_sources.h"

#include "core/decimal.h"
#include "platform/idle/gnome_idle.h"
#include "platform/idle/idle_options.h"
#include "platform/idle/kde_inhibitions.h"
#include "platform/idle/logind_session.h"
#include "platform/idle/wayland_idle.h"
#include "platform/idle/x11_idle.h"

namespace vortex {
namespace {

// The sources this build holds: the Wayland ones need libwayland-client; GNOME's,
// KDE's inhibitions and logind's lock hint need sd-bus (libsystemd). What a build
// leaves out is never called here, so never linked.
constexpr bool kWayland = VORTEX_WAYLAND;
constexpr bool kSessionBus = VORTEX_SYSTEMD;

std::string NoIdleSourceLine() {
  std::string line = "this session offers no way to learn of idleness: ";
  if constexpr (kWayland)
    line += "no ext-idle-notify-v1 or org_kde_kwin_idle on its Wayland display, ";
  if constexpr (kSessionBus) line += "no org.gnome.Mutter.IdleMonitor on its session bus, ";
  line += "no X display with an IDLETIME counter";
  if constexpr (!kWayland || !kSessionBus) {
    line += "; this build has ";
    if constexpr (!kWayland) line += "no Wayland support (built without libwayland-client)";
    if constexpr (!kWayland && !kSessionBus) line += " and ";
    if constexpr (!kSessionBus) line += "no GNOME support (built without libsystemd)";
  }
  return line;
}

std::unique_ptr<IdleSource> WithInhibitions(std::unique_ptr<IdleSource> source) {
  if constexpr (kSessionBus) return WithKdeInhibitions(std::move(source));
  return source;
}

}  // namespace

const std::string kNoIdleSource = NoIdleSourceLine();

std::unique_ptr<IdleSource> ConnectIdleSource(std::uint64_t ms, std::string& note) {
  // KWin's idle protocols and the X server do not know KDE's inhibitions.
  if constexpr (kWayland) {
    if (auto wayland = ConnectWaylandIdle()) return WithInhibitions(std::move(wayland));
  }
  if constexpr (kSessionBus) {
    if (auto gnome = ConnectGnomeIdle()) {
      const std::optional<double> blank = GnomeBlankDelaySeconds();
      if (blank && *blank * 1000 <= static_cast<double>(ms))
        note = "GNOME blanks the screen after " + MinutesPhrase(FormatDecimal(*blank / 60)) +
               " without input, before Vortex would start: choose fewer minutes, or a "
               "longer Screen Blank delay in GNOME's Settings (Power)";
      return gnome;
    }
  }
  return WithInhibitions(ConnectX11Idle());
}

bool SessionLockedHint() {
  if constexpr (kSessionBus) return LogindSessionLocked();
  return false;
}

}  // namespace vortex
