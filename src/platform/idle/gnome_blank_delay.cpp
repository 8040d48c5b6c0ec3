// GNOME's idle delay through GIO's GSettings: dconf answers no reads over D-Bus (its
// clients read its database file themselves), and GSettings alone also applies the
// schema's default, the distribution's overrides and the administrator's locks.
#include <gio/gio.h>
#include <signal.h>

#include "platform/idle/gnome_idle.h"

namespace vortex {

namespace {

std::optional<double> ReadBlankDelay() {
  constexpr char kSchema[] = "org.gnome.desktop.session";
  constexpr char kKey[] = "idle-delay";
  // g_settings_new() aborts the process on a schema it does not know: look it up first.
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (source == nullptr) return std::nullopt;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, kSchema, TRUE);
  if (schema == nullptr) return std::nullopt;
  std::optional<double> seconds;
  if (g_settings_schema_has_key(schema, kKey)) {
    GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
    // Zero: GNOME never blanks.
    if (const guint delay = g_settings_get_uint(settings, kKey); delay > 0) seconds = delay;
    g_object_unref(settings);
  }
  g_settings_schema_unref(schema);
  return seconds;
}

}  // namespace

// GSettings leaves threads of GLib's running (its D-Bus worker, dconf's), which take
// the signal mask of the thread that starts them: with every signal blocked they never
// take a signal meant for the watcher (a SIGCHLD taken by one of them would be lost).
std::optional<double> GnomeBlankDelaySeconds() {
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  const std::optional<double> seconds = ReadBlankDelay();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return seconds;
}

}  // namespace vortex
