// logind's word on whether this session is locked: the LockedHint that lock screens
// (GNOME's, KDE's, light-locker, ...) set on the session while they are up.
#pragma once

namespace vortex {

// True while logind says the caller's session is locked; false when it says not, and
// when there is no system bus, no logind, or no session of the caller's.
bool LogindSessionLocked();

}  // namespace vortex
