// What the run platform asks the X server directly, apart from SDL.
#pragma once

#include <string>

namespace vortex {

// Whether a top-level window (a child of the root window) has exactly this title.
// Unmapped windows count too and a window without a name has the empty title: that is
// what FindWindow sees on Windows, where hidden and untitled top-level windows abound.
// False when the display cannot be opened: a failed search finds nothing.
bool X11TopLevelWindowTitled(const std::string& title);

// From now on a broken connection to the X server (the server quit or was killed)
// ends the process with one line on stderr and status 1, instead of Xlib's default
// message. The cursor needs no restoring then: it belonged to that display.
void X11EndOnLostDisplay();

}  // namespace vortex
