// KDE's inhibitions of the screen saver. A video in a browser holds
// org.freedesktop.ScreenSaver.Inhibit, which KDE hands to powerdevil; KWin's idle
// protocols report idleness all the same. Powerdevil's PolicyAgent on the session bus
// knows the inhibitions: asked when the session goes idle, and followed through its
// InhibitionsChanged signal, so that a release during an inhibited idle period
// starts a new one.
#pragma once

#include <memory>

#include "platform/idle/idle_source.h"

namespace vortex {

// `source` that also counts powerdevil's inhibitions when powerdevil's PolicyAgent is
// on the session bus; else `source` itself.
std::unique_ptr<IdleSource> WithKdeInhibitions(std::unique_ptr<IdleSource> source);

}  // namespace vortex
